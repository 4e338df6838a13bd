// The peer channel and the message layer over loopback: our side of
// peer_bench (the plain Qt sockets and main() are in peer_bench.cpp).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app_shell/program.h"
#include "dialogue_loop/peer_channel.h"
#include "peer_bench.h"
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/questions.h"
#include "platform_layer/msglayer/message_layer.h"
#include "program_state/program_state.h"

namespace {

using namespace velmor;
using bench::run_until;
using bench::kKiB;

// ---- The round trip of a yes/no question ----

// Answers the question as the sentence reaction will: "Yes" here and
// #msg("Yes") for the peer.
class YesReaction : public dialogue::Reaction {
 public:
  // The local line and the peer's command are both written between opening and closing the answer
  // stream. The local "Yes" stays in the answering program, and the asker's count depends on the
  // #msg command.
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
  // Adds 1 only when a single write is exactly "Yes", so other output passing through the sink
  // leaves the count alone.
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
    // Makes the shared base folder too, since it is the parent of both programs' folders.
    std::filesystem::create_directories(folder);
    program = std::make_unique<shell::Program>(gui, options);
    program->start();
    program->state.screen_settings.add(state::send_packed_flag{});
  }
  // Members are destroyed in reverse order, so the program goes while the gui and the questions it
  // was started with still exist.
  gui::Gui gui;
  gui::ScriptedQuestions questions;
  std::unique_ptr<shell::Program> program;
};

// Both programs live in this process and one event loop serves them, so an iteration covers the
// work of both sides as well as the sockets.
void yes_no_round_trip_velmor(benchmark::State& state) {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path() / ("velmor-peer-bench-" + std::to_string(rd()));
  {
    // The inner block ends both programs before their folders are removed below.
    BenchProgram answerer(base / "answerer"), asker(base / "asker");
    YesReaction yes;
    answerer.program->dialogue.set_reaction(yes);
    dialogue::PeerChannel& a = answerer.program->peer_channel;
    dialogue::PeerChannel& q = asker.program->peer_channel;
    a.set_allow_peer_dialogue(true);
    // Port 0 lets the system pick a free port, which the asker then reads from listen_port(); the
    // server must therefore be opened first.
    a.inetmsg_open("server", "", 0);
    q.inetmsg_open("client", "127.0.0.1", a.listen_port());
    run_until([&] { return a.sessions().contains<dialogue::sock>(); });
    // The protocol is agreed on before the loop, so its cost is not timed and the first question
    // already finds it set.
    q.write("#inet_protocol(\"natural\")");
    run_until([&] {
      return answerer.program->dialogue.session().contains<dialogue::inet_protocol>();
    });
    CountingSink answers;
    core::OutputScope counted(asker.program->state.output, answers);
    for (auto _ : state) {
      // One question is under way at a time: the next is sent only after the count has passed this
      // mark.
      const int before = answers.answers;
      q.write("Is John tall?");
      run_until([&] { return answers.answers > before; });
    }
  }
  // With an error code given, a folder that cannot be removed does not throw.
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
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
  // The two ends learn of the connection through separate callbacks, so both are awaited before
  // timing.
  run_until([&] { return client.connected && server.accepted; });
  const std::string text(size, 'm');
  for (auto _ : state) {
    // The count runs on across iterations: with 64 messages each, the third waits for 192.
    const int until = server.messages + count;
    for (int i = 0; i < count; ++i) client_layer.send(c.session, text);
    run_until([&] { return server.messages >= until; });
  }
  // Counts the text only, without framing: packed_1k gives 64 * 1024 = 65,536 bytes an iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * count * static_cast<std::int64_t>(size));
}

BENCHMARK(yes_no_round_trip_velmor)->Unit(benchmark::kMicrosecond);
// Size and count must match the plain benchmark of the same name stem, or the ratio compares
// different loads.
BENCHMARK_CAPTURE(throughput_velmor, packed_1k, msg::Framing::packed, kKiB, 64)->Name("packed_1k_velmor");
BENCHMARK_CAPTURE(throughput_velmor, packed_64k, msg::Framing::packed, 64 * kKiB, 16)->Name("packed_64k_velmor");
BENCHMARK_CAPTURE(throughput_velmor, null_1k, msg::Framing::null_terminated, kKiB, 64)->Name("null_1k_velmor");
BENCHMARK_CAPTURE(throughput_velmor, null_64k, msg::Framing::null_terminated, 64 * kKiB, 16)->Name("null_64k_velmor");

}  // namespace
