// The session of the network built-ins.
#include "builtins/inet_channel.h"

namespace velmor::builtins {

// The options function is kept and called at each open, so a changed setting applies to the next
// session. An empty function gives default options.
InetChannel::InetChannel(std::function<void(std::string_view)> write_line,
                         std::function<msg::SessionOptions()> options)
    : write_line_(std::move(write_line)), options_(std::move(options)) {}

InetChannel::~InetChannel() = default;

bool InetChannel::open(std::string_view mode, std::string_view host, int port) {
  const bool client = mode == "client";
  if (!client && mode != "server") return false;
  // The layer is closed before the handles are cleared. Once they are empty, a late event from an
  // old session no longer matches any of them in the handlers below.
  if (listener_ || client_ || peer_) layer_.close_all();
  listener_ = client_ = peer_ = {};
  const msg::SessionOptions options = options_ ? options_() : msg::SessionOptions{};
  if (client) {
    if (port < 1 || port > 65535) {
      write_line_("Not able to create Socket");
      return false;
    }
    if (host.empty()) {
      write_line_("Wrong host name");
      return false;
    }
    const msg::OpenResult r = layer_.connect(host, port, options, *this);
    if (!r.ok()) {
      write_line_("Not able to create Socket");
      return false;
    }
    // Success here means that the attempt has started. peer_ stays empty until on_connected, and
    // write() returns false up to then.
    client_ = r.session;
    write_line_("Connecting...");
    return true;
  }
  // Unlike a client, a server may pass port 0; listen_port() asks the layer for the port in use.
  if (port < 0 || port > 65535) {
    write_line_("Not able to create Socket");
    return false;
  }
  const msg::OpenResult r = layer_.listen(port, "", options, *this);
  if (!r.ok()) return false;
  listener_ = r.session;
  write_line_("Listening...");
  return true;
}

void InetChannel::close() {
  layer_.close_all();
  listener_ = client_ = peer_ = {};
  write_line_("Closed.");
}

bool InetChannel::write(std::string_view text) {
  if (!peer_) return false;
  // Written before the send, so the line appears even when the send fails and the call returns
  // false.
  write_line_(std::string("Write: ") + std::string(text));
  if (!layer_.send(peer_, text)) return false;
  return true;
}

void InetChannel::on_connected(msg::SessionHandle session) {
  if (session == client_) peer_ = session;
}

// The first client holds the place until on_disconnected clears peer_; after that the same
// listener can take another.
void InetChannel::on_accepted(msg::SessionHandle listener, msg::SessionHandle session) {
  // One peer at a time: a later client is turned away.
  if (listener != listener_ || peer_) {
    layer_.close(session);
    return;
  }
  peer_ = session;
}

void InetChannel::on_message(msg::SessionHandle session, const std::string& text) {
  if (session == peer_ && on_text) on_text(text);
}

// A client's handle is in both fields, so both are cleared. For a server listener_ stays, and it
// goes on accepting.
void InetChannel::on_disconnected(msg::SessionHandle session, const msg::CloseReason&) {
  if (session == peer_) peer_ = {};
  if (session == client_) client_ = {};
}

// Errors of the listener or of an accepted connection write nothing. The client handle is dropped
// before the message, and peer_ is left to on_disconnected.
void InetChannel::on_error(msg::SessionHandle session, const msg::ErrorReport& error) {
  if (session != client_) return;
  client_ = {};
  if (error.kind == msg::ErrorKind::host_not_found) {
    write_line_("Wrong host name");
  } else {
    write_line_("Not able to connect to server");
    write_line_("Error: " + std::to_string(error.code));
  }
}

int InetChannel::listen_port() const { return listener_ ? layer_.port(listener_) : 0; }

}  // namespace velmor::builtins
