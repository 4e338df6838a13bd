// The peer channel: one TCP connection (or several) to another instance of
// the program, opened as a client or a server from the "Connect as" dialog,
// and the handling of every text received over it: the channel commands
// "#talk_to", "#inet_protocol" and "#msg", chat, the peer's texts run as
// dialogue here (only with the local user's consent), and the user's
// ehandler rules.
//
// Safe defaults, with the bytes on the wire unchanged: a server listens on
// the loopback address unless the user names another; a peer's request to
// run its texts as dialogue here is honoured only when the user allows it;
// a received talk-to directive changes how received texts are shown, and
// where the local user's own sentences go only when the user agrees; the
// answers of a peer's run go back to the session its text came from; what
// a peer's text starts, the user's ehandler rules for it included, carries
// the peer's limits (Dialogue::peer_limits); a received text is shown cut
// to a readable length (shown_text) and handled whole.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue_loop/dialogue.h"
#include "platform_layer/facts/fact_kinds.h"
#include "platform_layer/facts/fact_store.h"
#include "platform_layer/msglayer/message_layer.h"

namespace velmor::dialogue {

// A session the channel may send on, newest first: its name (always "")
// and the message layer's handle.
VELMOR_FACT2(sock, std::string, label, std::uint64_t, session);
using PeerSessions = facts::FactStore<sock>;

// The local time of day that stamps each received text.
struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};

// The port the "Connect as" dialog offers.
inline constexpr int kDefaultPeerPort = 50100;

// Messages of the channel.
inline constexpr std::string_view kConnecting = "Connecting...";
inline constexpr std::string_view kListening = "Listening...";
inline constexpr std::string_view kClosed = "Closed.";
inline constexpr std::string_view kBadPort = "The port must be a number from 1 to 65535.";
inline constexpr std::string_view kNaturalRefused =
    "The peer asked to run its texts as dialogue here. They are shown, not run "
    "(allow it in File > Connect).";

class PeerChannel final : public PeerLink, private msg::SessionHandler {
 public:
  // Makes itself the dialogue's peer link. REQUIRES: `d` outlives the
  // channel.
  explicit PeerChannel(Dialogue& d);
  // Closes every session without messages.
  ~PeerChannel() override;
  PeerChannel(const PeerChannel&) = delete;
  PeerChannel& operator=(const PeerChannel&) = delete;

  // Opens a session: `mode` "client" connects to `host` (an address or a
  // host name) at `port`; "server" listens at `port` (0 picks a free one,
  // see listen_port) on `host`; when `host` is empty, on the address of the
  // setting state::inet_address, else the loopback address. The sessions
  // take the message limit and stall time of the settings
  // (state::inet_msg_limit, state::inet_stall).
  // Writes "Connecting..." or "Listening..." and returns true when the
  // request was taken (a client's connection is made later, and its handler
  // writes the outcome); otherwise writes why and returns false. Any other
  // mode: false, nothing written.
  bool inetmsg_open(std::string_view mode, const std::string& host, int port);
  // Closes every session (each writes its close event), forgets them and
  // writes "Closed." on a new line.
  void inetmsg_close();
  // At the program's end: closes every session without events or messages
  // and leaves the dialogue without its peer link. Afterwards the channel
  // opens nothing (inetmsg_open and the Connect dialog fail), and nothing
  // is received or sent.
  void shut();
  // inetmsg_write: sends `text` to the session that the running peer text
  // came from, else to the newest session, and echoes "\nWrite: " and the
  // text to the current output. False, writing nothing, when there is no
  // open session to send on.
  bool write(std::string_view text) override;

  // File > Connect: the "Connect as" dialog, then the open it asks for.
  // False when it was cancelled, its port is not 1 to 65535 (said in the
  // message window) or the open failed.
  bool dlg_connect_Create();

  // Whether a peer's "#inet_protocol(\"natural\")" is honoured without
  // asking (the Connect dialog's switch, off at first).
  bool allows_peer_dialogue() const { return allow_dialogue_; }
  void set_allow_peer_dialogue(bool on) { allow_dialogue_ = on; }

  // The port of the newest listening session; 0 when none listens.
  int listen_port() const;
  // The sessions one may send on, newest first.
  const PeerSessions& sessions() const { return peer_session_; }
  // The partner the peer last named with "#talk_to" ("" before it did):
  // while it is remote, received texts are shown as chat. When it is
  // "remote_user" the user is asked (once a connection) whether to talk to
  // the peer's user as well.
  const std::string& peer_partner() const { return peer_partner_; }

  // The clock of the time stamps (the local time at first).
  void set_clock(std::function<TimeOfDay()> clock) { clock_ = std::move(clock); }

  // Handles one received text as it came from `session` (the message
  // handler's step after its time-stamped line). False when its handling
  // failed (chat without an answer window).
  bool proc_inet_str(msg::SessionHandle session, const std::string& text);

 private:
  // SessionHandler.
  void on_connected(msg::SessionHandle session) override;
  void on_accepted(msg::SessionHandle listener, msg::SessionHandle session) override;
  void on_message(msg::SessionHandle session, const std::string& text) override;
  void on_framing_error(msg::SessionHandle session, const std::string& message) override;
  void on_disconnected(msg::SessionHandle session, const msg::CloseReason& reason) override;
  void on_error(msg::SessionHandle session, const msg::ErrorReport& error) override;

  bool proc_inet_str2(std::string_view command, std::string_view rest);
  void set_protocol(const std::string& name);
  bool chk_chat() const;
  // A peer's "#talk_to(\"remote_user\")": asks the user once whether the
  // sentences the user types go to the peer too.
  void offer_chat();
  void run_ehandler(const std::string& text);
  // The options of a new session by the send-mode setting now.
  msg::SessionOptions options() const;
  // "Client: " or "Server: " and the event, on a new line.
  void write_event(msg::SessionHandle session, const std::string& event);
  void forget(msg::SessionHandle session);
  // Forgets what the last peer set or was given (its partner, its protocol,
  // the user's consent).
  void forget_peer();

  Dialogue& d_;
  msg::MessageLayer layer_;
  PeerSessions peer_session_;
  // The listeners and the sessions they accepted (their events are the
  // server's).
  std::set<std::uint64_t> server_sessions_;
  std::optional<msg::SessionHandle> listener_;
  // The session whose text is being handled: replies go back to it.
  std::optional<msg::SessionHandle> reply_to_;
  std::string peer_partner_;
  bool allow_dialogue_ = false;
  // The user's answer to the peer's request for "natural", asked once
  // until Disconnect: nullopt while not asked.
  std::optional<bool> consent_;
  // The user's answer to a peer's wish to chat, asked once until the peer
  // is gone: nullopt while not asked.
  std::optional<bool> chat_consent_;
  // The peer asked for "natural" and was refused: its texts show as chat.
  bool refused_natural_ = false;
  // The protocol fact was set at the peer's request.
  bool natural_from_peer_ = false;
  // shut() was called.
  bool shut_ = false;
  std::function<TimeOfDay()> clock_;
};

// A received text longer than this many bytes is shown cut: laying out a
// line of a megabyte holds the window for many seconds.
inline constexpr std::size_t kShownTextBytes = 500;
// `text` as the message window and the chat show a received text or
// message ("#msg"): whole up to
// kShownTextBytes, else its first kShownTextBytes bytes (less, so as not
// to cut a character) and "... (N characters)" with the whole text's
// length. The handling of the text gets it whole.
std::string shown_text(std::string_view text);

// ---- User file output and small services ----

// Writes each value to the current output, with nothing between them and
// no line end: a string as it is, a real by the program's real format, an
// integer in decimal; any other term writes nothing.
void write_file(core::OutputRouter& out, const facts::TermList& values);
// The first token of `text` read as a real number, 0.0 when it is none (a
// sign is a token of its own, so "-5" gives 0.0).
double conv_rates(std::string_view text);
// Multimedia objects are not played: does nothing.
inline void play_multimedia(std::string_view) {}

}  // namespace velmor::dialogue
