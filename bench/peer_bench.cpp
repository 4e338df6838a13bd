// The peer channel over loopback beside a plain pair of Qt sockets moving
// the same bytes, measured in the same run; prints each pair's ratio.
//   yes_no_round_trip: one program sends "Is John tall?" to another, which
//     runs it as the peer's dialogue and answers #msg("Yes"); the first
//     program has the answer. The plain pair sends the same framed question
//     and the same framed answer back.
//   {packed,null}_{1k,64k}: 64 messages of 1 KiB or 16 of 64 KiB through the
//     message layer in that framing, each delivered whole; the plain pair
//     moves the same bytes unframed.
// Timings are printed, never judged.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app_shell/program.h"
#include "dialogue_loop/peer_channel.h"
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/questions.h"
#include "platform_layer/msglayer/message_layer.h"
#include "ratio_reporter.h"

namespace {

using namespace velmor;

template <class Done>
void run_until(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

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

// Answers the question as the sentence reaction will: "Yes" here and
// #msg("Yes") for the peer.
class YesReaction : public dialogue::Reaction {
 public:
  void react(dialogue::Dialogue& d, int, std::string_view, const grammar::sent&) override {
    d.open_ansstream();
    d.write_line("Yes");
    d.chk_write_inet("#msg(\"Yes\")");
    d.close_ansstream();
  }
  bool ehandler(dialogue::Dialogue&, std::string_view, const facts::Term&) override { return false; }
};

// Counts the answers a program is given by its peer.
class CountingSink : public core::OutputSink {
 public:
  void write(std::string_view text) override { answers += text == "Yes"; }
  int answers = 0;
};

// A program in a folder of its own, with the starter files.
struct BenchProgram {
  explicit BenchProgram(const std::filesystem::path& folder) {
    gui.use(&questions);
    shell::ProgramOptions options;
    options.folder = folder;
    options.data_dir = std::filesystem::path(VELMOR_DATA_DIR);
    std::filesystem::create_directories(folder);
    program = std::make_unique<shell::Program>(gui, options);
    program->start();
    program->state.screen_settings.add(state::send_packed_flag{});
  }
  gui::Gui gui;
  gui::ScriptedQuestions questions;
  std::unique_ptr<shell::Program> program;
};

void yes_no_round_trip_velmor(benchmark::State& state) {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path() / ("velmor-peer-bench-" + std::to_string(rd()));
  {
    BenchProgram answerer(base / "answerer"), asker(base / "asker");
    YesReaction yes;
    answerer.program->dialogue().set_reaction(&yes);
    dialogue::PeerChannel& a = answerer.program->peer_channel();
    dialogue::PeerChannel& q = asker.program->peer_channel();
    a.set_allow_peer_dialogue(true);
    a.inetmsg_open("server", "", 0);
    q.inetmsg_open("client", "127.0.0.1", a.listen_port());
    run_until([&] { return a.sessions().contains<dialogue::sock>(); });
    q.write("#inet_protocol(\"natural\")");
    run_until([&] {
      return answerer.program->dialogue().session.contains<dialogue::inet_protocol>();
    });
    CountingSink answers;
    core::OutputScope counted(asker.program->state.output, answers);
    for (auto _ : state) {
      const int before = answers.answers;
      q.write("Is John tall?");
      run_until([&] { return answers.answers > before; });
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
}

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

struct Counter : msg::SessionHandler {
  msg::SessionHandle accepted;
  bool connected = false;
  int messages = 0;
  void on_accepted(msg::SessionHandle, msg::SessionHandle s) override { accepted = s; }
  void on_connected(msg::SessionHandle) override { connected = true; }
  void on_message(msg::SessionHandle, const std::string&) override { ++messages; }
};

// Messages of `size` bytes, `count` an iteration.
void throughput_velmor(benchmark::State& state, msg::Framing framing, std::size_t size, int count) {
  msg::SessionOptions options;
  options.framing = framing;
  msg::MessageLayer server_layer, client_layer;
  Counter server, client;
  const msg::OpenResult l = server_layer.listen(0, "", options, server);
  const msg::OpenResult c = client_layer.connect("127.0.0.1", server_layer.port(l.session), options, client);
  run_until([&] { return client.connected && server.accepted; });
  const std::string text(size, 'm');
  for (auto _ : state) {
    const int until = server.messages + count;
    for (int i = 0; i < count; ++i) client_layer.send(c.session, text);
    run_until([&] { return server.messages >= until; });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * count * static_cast<std::int64_t>(size));
}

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

constexpr std::size_t kKiB = 1024;

BENCHMARK(yes_no_round_trip_velmor)->Unit(benchmark::kMicrosecond);
BENCHMARK(yes_no_round_trip_plain)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(throughput_velmor, packed_1k, msg::Framing::packed, kKiB, 64)->Name("packed_1k_velmor");
BENCHMARK_CAPTURE(throughput_plain, packed_1k, msg::Framing::packed, kKiB, 64)->Name("packed_1k_plain");
BENCHMARK_CAPTURE(throughput_velmor, packed_64k, msg::Framing::packed, 64 * kKiB, 16)->Name("packed_64k_velmor");
BENCHMARK_CAPTURE(throughput_plain, packed_64k, msg::Framing::packed, 64 * kKiB, 16)->Name("packed_64k_plain");
BENCHMARK_CAPTURE(throughput_velmor, null_1k, msg::Framing::null_terminated, kKiB, 64)->Name("null_1k_velmor");
BENCHMARK_CAPTURE(throughput_plain, null_1k, msg::Framing::null_terminated, kKiB, 64)->Name("null_1k_plain");
BENCHMARK_CAPTURE(throughput_velmor, null_64k, msg::Framing::null_terminated, 64 * kKiB, 16)->Name("null_64k_velmor");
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
