// Benchmark of one 1 MiB message across loopback through the message layer
// (packed framing, sent, received in pieces, delivered whole) beside the same
// bytes moved by a plain pair of Qt sockets; prints the layer/plain ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <memory>
#include <string>

#include "platform_layer/msglayer/message_layer.h"

namespace {

using namespace velmor::msg;

constexpr std::size_t kMessage = std::size_t{1} << 20;

// Runs the event loop until `done` holds.
template <class Done>
void run_until(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

struct Counter : SessionHandler {
  SessionHandle accepted;
  bool connected = false;
  std::size_t received = 0;
  int messages = 0;
  void on_accepted(SessionHandle, SessionHandle s) override { accepted = s; }
  void on_connected(SessionHandle) override { connected = true; }
  void on_message(SessionHandle, const std::string& text) override {
    received += text.size();
    ++messages;
  }
};

void message_1mib_layer(benchmark::State& state) {
  SessionOptions options;
  options.framing = Framing::packed;
  MessageLayer server_layer, client_layer;
  Counter server, client;
  OpenResult l = server_layer.listen(0, "", options, server);
  OpenResult c = client_layer.connect("127.0.0.1", server_layer.port(l.session), options, client);
  run_until([&] { return client.connected && server.accepted; });
  const std::string text(kMessage, 'm');
  for (auto _ : state) {
    const int before = server.messages;
    client_layer.send(c.session, text);
    run_until([&] { return server.messages > before; });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessage));
}

// The peer: the same bytes (the frame's 20 framing bytes included) written
// to one plain socket and read from the other, without framing.
void message_1mib_plain(benchmark::State& state) {
  QTcpServer listener;
  listener.listen(QHostAddress::LocalHost, 0);
  QTcpSocket sender;
  sender.connectToHost(QHostAddress::LocalHost, listener.serverPort());
  run_until([&] { return listener.hasPendingConnections() && sender.state() == QAbstractSocket::ConnectedState; });
  std::unique_ptr<QTcpSocket> receiver(listener.nextPendingConnection());
  const QByteArray bytes(static_cast<qsizetype>(kMessage + 20), 'm');
  for (auto _ : state) {
    qint64 got = 0;
    sender.write(bytes);
    run_until([&] {
      got += receiver->readAll().size();
      return got >= bytes.size();
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessage));
}

BENCHMARK(message_1mib_layer)->Unit(benchmark::kMillisecond);
BENCHMARK(message_1mib_plain)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      (r.benchmark_name().find("_layer") != std::string::npos ? layer_ : plain_) = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (layer_ > 0 && plain_ > 0) {
      std::printf("\n1 MiB message across loopback, layer / plain sockets: %.2f\n", layer_ / plain_);
    }
  }

 private:
  double layer_ = 0;
  double plain_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
