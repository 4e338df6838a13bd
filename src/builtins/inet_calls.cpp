// The network built-ins over the built-ins' peer session.
#include "builtins/call_args.h"
#include "builtins/calls.h"
#include "builtins/inet_channel.h"
#include "dialogue_loop/dialogue.h"

namespace velmor::builtins {

VELMOR_BUILTIN(open_inet) {
  const auto a = match(h, args, {Want::s, Want::s, Want::i});
  if (!a) return std::nullopt;
  const std::string mode = need_text(h, (*a)[0]), host = need_text(h, (*a)[1]);
  const std::int64_t port = need_int(h, (*a)[2]);
  // A port outside the range is refused by open() as -1 is.
  const int in_range = port >= 0 && port <= 65535 ? static_cast<int>(port) : -1;
  if (!b.inet().open(mode, host, in_range)) return std::nullopt;
  return h.str("");
}

VELMOR_BUILTIN(close_inet) {
  if (!match(h, args, {})) return std::nullopt;
  b.inet().close();
  return h.str("");
}

VELMOR_BUILTIN(write_inet) {
  const auto a = match(h, args, {Want::s});
  if (!a || !b.inet().write(need_text(h, (*a)[0]))) return std::nullopt;
  return h.str("");
}

VELMOR_BUILTIN(inet_protocol) {
  const auto a = match(h, args, {Want::s});
  if (!a) return std::nullopt;
  const std::string protocol = need_text(h, (*a)[0]);
  if (!b.inet().write("#inet_protocol(\"" + protocol + "\")")) return std::nullopt;
  b.env.dialogue.session.replace(dialogue::inet_protocol{protocol});
  return h.str("");
}

}  // namespace velmor::builtins
