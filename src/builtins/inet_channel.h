// The session of the network built-ins over the message layer: one client
// connection, or one listener with the connection a client makes to it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform_layer/msglayer/message_layer.h"

namespace velmor::builtins {

class InetChannel : public msg::SessionHandler {
 public:
  // `write_line`: writes a new line and a text to the current output (the
  // channel's messages). `options`: the framing and limits of new sessions.
  InetChannel(std::function<void(std::string_view)> write_line, std::function<msg::SessionOptions()> options);
  ~InetChannel() override;

  // inetmsg_open: "client" connects to `host` at `port` ("Connecting..."),
  // "server" listens at `port` ("Listening...") and keeps the connection a
  // client then makes. The mode is compared exactly; another mode fails
  // quietly. A session open before is closed first. A port outside
  // 0..65535 (1..65535 for a client) writes "Not able to create Socket" and
  // fails; a host that is no address or name "Wrong host name". A listen
  // that fails, fails quietly. A connection that cannot be made is reported
  // when the message layer knows it: "Not able to connect to server", a new
  // line, "Error: " and the socket's error number.
  bool open(std::string_view mode, std::string_view host, int port);
  // inetmsg_close: closes every session, writes "Closed.".
  void close();
  // inetmsg_write: false when no peer is connected; otherwise writes
  // "\nWrite: " and the text to the output, sends it and returns true.
  bool write(std::string_view text);
  bool connected() const { return static_cast<bool>(peer_); }

  // Texts the peer sends; nothing by default.
  std::function<void(const std::string&)> on_text;

  // The message layer's events.
  void on_connected(msg::SessionHandle session) override;
  void on_accepted(msg::SessionHandle listener, msg::SessionHandle session) override;
  void on_message(msg::SessionHandle session, const std::string& text) override;
  void on_disconnected(msg::SessionHandle session, const msg::CloseReason& reason) override;
  void on_error(msg::SessionHandle session, const msg::ErrorReport& error) override;

  // The port the listener listens at (0 when none).
  int listen_port() const;

 private:
  std::function<void(std::string_view)> write_line_;
  std::function<msg::SessionOptions()> options_;
  msg::MessageLayer layer_;
  msg::SessionHandle listener_;
  msg::SessionHandle client_;  // a client connection, connected or not yet
  msg::SessionHandle peer_;    // the connected session, either way
};

}  // namespace velmor::builtins
