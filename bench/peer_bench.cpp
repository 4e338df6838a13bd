// The peer channel over loopback beside a plain pair of Qt sockets moving
// the same bytes, measured in the same run; prints each pair's ratio.
//   yes_no_round_trip: one program sends "Is John tall?" to another, which
//     runs it as the peer's dialogue and answers #msg("Yes"); the first
//     program has the answer. The plain pair sends the same framed question
//     and the same framed answer back.
//   {packed,null}_{1k,64k}: 64 messages of 1 KiB or 16 of 64 KiB through the
//     message layer in that framing, each delivered whole; the plain pair
//     moves the same bytes unframed.
// Timings are printed, never judged. This file holds the plain pair and
// main(); our side is in peer_bench_ours.cpp.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <string>

#include "peer_bench.h"
#include "platform_layer/msglayer/frame_codec.h"
#include "ratio_reporter.h"

namespace {

using namespace velmor;
using bench::run_until;
using bench::kKiB;

// A connected pair of plain Qt sockets on loopback.
struct PlainPair {
  PlainPair() {
    listener.listen(QHostAddress::LocalHost, 0);
    sender.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    run_until([&] { return listener.hasPendingConnections() && sender.state() == QAbstractSocket::ConnectedState; });
    receiver.reset(listener.nextPendingConnection());
  }
  // Reads `n` bytes from `from`.
  static void take(QTcpSocket& from, qint64 n) {
    qint64 got = 0;
    run_until([&] {
      got += from.readAll().size();
      return got >= n;
    });
  }
  QTcpServer listener;
  QTcpSocket sender;
  std::unique_ptr<QTcpSocket> receiver;
};

// ---- The round trip of a yes/no question ----

void yes_no_round_trip_plain(benchmark::State& state) {
  PlainPair p;
  const msg::FrameCodec codec(msg::Framing::packed);
  const std::string question = codec.encode("Is John tall?");
  const std::string answer = codec.encode("#msg(\"Yes\")");
  for (auto _ : state) {
    p.sender.write(question.data(), static_cast<qint64>(question.size()));
    PlainPair::take(*p.receiver, static_cast<qint64>(question.size()));
    p.receiver->write(answer.data(), static_cast<qint64>(answer.size()));
    PlainPair::take(p.sender, static_cast<qint64>(answer.size()));
  }
}

// ---- Throughput ----

// The same bytes, framing included, over the plain pair.
void throughput_plain(benchmark::State& state, msg::Framing framing, std::size_t size, int count) {
  PlainPair p;
  const QByteArray frame(static_cast<qsizetype>(msg::FrameCodec(framing).encode(std::string(size, 'm')).size()), 'm');
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) p.sender.write(frame);
    PlainPair::take(*p.receiver, frame.size() * count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * count * static_cast<std::int64_t>(size));
}

BENCHMARK(yes_no_round_trip_plain)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(throughput_plain, packed_1k, msg::Framing::packed, kKiB, 64)->Name("packed_1k_plain");
BENCHMARK_CAPTURE(throughput_plain, packed_64k, msg::Framing::packed, 64 * kKiB, 16)->Name("packed_64k_plain");
BENCHMARK_CAPTURE(throughput_plain, null_1k, msg::Framing::null_terminated, kKiB, 64)->Name("null_1k_plain");
BENCHMARK_CAPTURE(throughput_plain, null_64k, msg::Framing::null_terminated, 64 * kKiB, 16)->Name("null_64k_plain");

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("velmor", "plain", "Peer channel over loopback: ours, plain Qt sockets, ratio");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
