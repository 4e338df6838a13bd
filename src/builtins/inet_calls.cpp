// The network built-ins over the program's peer channel. Work that a peer's
// text started may send to the peer, but not open, close or switch the
// channel.
#include "builtins/call_args.h"
#include "builtins/calls.h"
#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/peer_channel.h"

namespace velmor::builtins {

VELMOR_BUILTIN(open_inet) {
  const auto a = match(h, args, {Want::s, Want::s, Want::i});
  if (!a) return std::nullopt;
  b.env.dialogue.refuse_from_peer();
  const std::string mode = need_text(h, (*a)[0]), host = need_text(h, (*a)[1]);
  const std::int64_t port = need_int(h, (*a)[2]);
  const bool client = mode == "client";
  if (!client && mode != "server") return std::nullopt;
  dialogue::PeerChannel& peer = b.env.peer;
  if (port < (client ? 1 : 0) || port > 65535) {
    b.env.dialogue.write_line("Not able to create Socket");
    return std::nullopt;
  }
  if (client && host.empty()) {
    b.env.dialogue.write_line("Wrong host name");
    return std::nullopt;
  }
  // One channel at a time: what is open is closed first, not left behind.
  if (peer.sessions().contains<dialogue::sock>() || peer.listen_port() != 0) peer.inetmsg_close();
  // A server listens on the address of the settings, else the loopback
  // address; the host is a client's.
  if (!peer.inetmsg_open(mode, client ? host : std::string(), static_cast<int>(port))) return std::nullopt;
  return h.str("");
}

VELMOR_BUILTIN(close_inet) {
  if (!match(h, args, {})) return std::nullopt;
  b.env.dialogue.refuse_from_peer();
  b.env.peer.inetmsg_close();
  return h.str("");
}

VELMOR_BUILTIN(write_inet) {
  const auto a = match(h, args, {Want::s});
  if (!a || !b.env.peer.write(need_text(h, (*a)[0]))) return std::nullopt;
  return h.str("");
}

VELMOR_BUILTIN(inet_protocol) {
  const auto a = match(h, args, {Want::s});
  if (!a) return std::nullopt;
  b.env.dialogue.refuse_from_peer();
  const std::string protocol = need_text(h, (*a)[0]);
  if (!b.env.peer.write("#inet_protocol(\"" + protocol + "\")")) return std::nullopt;
  b.env.dialogue.session().replace(dialogue::inet_protocol{protocol});
  return h.str("");
}

}  // namespace velmor::builtins
