// The peer channel: opening and closing sessions, sending, the handlers of
// the message layer's events, and what a received text does here.
#include "dialogue_loop/peer_channel.h"

#include <QTime>

#include <exception>

#include "grammar/tokenizer.h"
#include "platform_layer/core/numbers.h"
#include "platform_layer/core/text_file.h"
#include "platform_layer/facts/term_text.h"

namespace velmor::dialogue {

namespace {

using facts::Term;

bool is_remote(std::string_view partner) { return partner == "remote_machine" || partner == "remote_user"; }

// An event in term notation: its name and its arguments in parentheses,
// separated by commas; a name constant as its name, a number in decimal, a
// string in double quotes.
std::string event_text(const Term& event) {
  switch (event.kind()) {
    case facts::TermKind::Sym: return event.text();
    case facts::TermKind::Int: return std::to_string(event.as_int());
    case facts::TermKind::Compound: {
      std::string out = event.name() + "(";
      for (std::size_t i = 0; i < event.args().size(); ++i) out += (i ? "," : "") + event_text(event.args()[i]);
      return out + ")";
    }
    default: return facts::write_term(event);
  }
}

Term session_event(const char* name, msg::SessionHandle s) {
  return Term::compound(name, {Term::integer(static_cast<std::int64_t>(s.value))});
}

TimeOfDay local_time() {
  const QTime now = QTime::currentTime();
  return {now.hour(), now.minute(), now.second()};
}

// The text of one token of `text` from `from`: the first token there.
std::optional<std::string_view> token_at(std::string_view text, std::size_t from) {
  auto t = grammar::next_token(text, from);
  if (!t) return std::nullopt;
  return text.substr(t->begin, t->end - t->begin);
}

// Keeps the session whose text is being handled for the scope, so that
// what is sent meanwhile goes back to it; the outer one comes back after.
class ReplyScope {
 public:
  ReplyScope(std::optional<msg::SessionHandle>& slot, msg::SessionHandle s) : slot_(slot), outer_(slot) { slot_ = s; }
  ~ReplyScope() { slot_ = outer_; }
  ReplyScope(const ReplyScope&) = delete;
  ReplyScope& operator=(const ReplyScope&) = delete;

 private:
  std::optional<msg::SessionHandle>& slot_;
  std::optional<msg::SessionHandle> outer_;
};

}  // namespace

PeerChannel::PeerChannel(Dialogue& d)
    : d_(d),
      layer_([&d](const std::string& what) { d.write_line(what); }),
      clock_(local_time) {
  d_.set_peer(*this);
}

PeerChannel::~PeerChannel() { d_.reset_peer(); }

msg::SessionOptions PeerChannel::options() const {
  msg::SessionOptions o;
  const state::ScreenSettings& s = d_.screen_settings();
  if (s.contains<state::send_nullterminated_flag>()) {
    o.framing = msg::Framing::null_terminated;
  } else if (s.contains<state::send_packed_flag>()) {
    o.framing = msg::Framing::packed;
  } else {
    o.framing = msg::Framing::unpacked;
  }
  if (auto limit = s.first<state::inet_msg_limit>(); limit && limit->bytes > 0)
    o.message_limit = static_cast<std::size_t>(limit->bytes);
  if (auto stall = s.first<state::inet_stall>(); stall && stall->milliseconds > 0)
    o.stall_timeout_ms = stall->milliseconds;
  return o;
}

bool PeerChannel::inetmsg_open(std::string_view mode, const std::string& host, int port) {
  if (shut_) return false;
  if (mode == "client") {
    const msg::OpenResult r = layer_.connect(host, port, options(), *this);
    if (!r.ok()) {
      d_.write_line("Not able to connect to server: " + r.message);
      return false;
    }
    peer_session_.add_front(sock{"", r.session.value});
    d_.write_line(kConnecting);
    return true;
  }
  if (mode == "server") {
    // No address given: the one the settings name, else the loopback.
    std::string address = host;
    if (auto a = d_.screen_settings().first<state::inet_address>(); address.empty() && a) address = a->address;
    const msg::OpenResult r = layer_.listen(port, address, options(), *this);
    if (!r.ok()) {
      d_.write_line("Not able to listen: " + r.message);
      return false;
    }
    listener_ = r.session;
    server_sessions_.insert(r.session.value);
    d_.write_line(kListening);
    return true;
  }
  return false;
}

void PeerChannel::inetmsg_close() {
  if (shut_) return;
  if (listener_ && layer_.is_open(*listener_)) write_event(*listener_, event_text(Term::compound("e_close", {Term::sym("msglay_self")})));
  layer_.close_all();
  peer_session_.clear();
  server_sessions_.clear();
  listener_.reset();
  forget_peer();
  d_.write_line(kClosed);
}

void PeerChannel::shut() {
  shut_ = true;
  layer_.close_all();
  peer_session_.clear();
  server_sessions_.clear();
  listener_.reset();
  d_.reset_peer();
}

int PeerChannel::listen_port() const { return listener_ ? layer_.port(*listener_) : 0; }

bool PeerChannel::write(std::string_view text) {
  std::optional<msg::SessionHandle> to = reply_to_;
  if (!to) {
    if (auto s = peer_session_.first<sock>()) to = msg::SessionHandle{s->session};
  }
  if (!to || !layer_.send(*to, text)) return false;
  d_.output().write("\nWrite: ");
  d_.output().write(text);
  return true;
}

// ---- Events ----

void PeerChannel::write_event(msg::SessionHandle session, const std::string& event) {
  d_.write_line((server_sessions_.count(session.value) ? "Server: " : "Client: ") + event);
}

void PeerChannel::on_connected(msg::SessionHandle session) {
  write_event(session, event_text(session_event("e_connect", session)));
}

void PeerChannel::on_accepted(msg::SessionHandle, msg::SessionHandle session) {
  // The send mode as it is set now, not as it was when listening began.
  layer_.set_options(session, options());
  server_sessions_.insert(session.value);
  peer_session_.add_front(sock{"", session.value});
  write_event(session, event_text(session_event("e_connect", session)));
}

void PeerChannel::on_message(msg::SessionHandle session, const std::string& text) {
  const TimeOfDay t = clock_();
  d_.write_line(std::to_string(t.hours) + "." + std::to_string(t.minutes) + "." + std::to_string(t.seconds) + " " +
                shown_text(text));
  bool ok = false;
  try {
    ok = proc_inet_str(session, text);
  } catch (const std::exception& e) {
    d_.write_line(std::string("Error in the handling of the peer's text: ") + e.what());
  }
  if (!ok) write_event(session, event_text(Term::compound("e_readstr", {Term::str(shown_text(text))})));
}

void PeerChannel::on_framing_error(msg::SessionHandle session, const std::string&) {
  // The reason follows with the close of the session.
  write_event(session, event_text(Term::compound("e_error", {Term::sym("msglay_errevreadpacked")})));
}

void PeerChannel::on_disconnected(msg::SessionHandle session, const msg::CloseReason& reason) {
  if (shut_) return;  // the program is ending: no message, no rules
  Term kind = Term::sym("msglay_self");
  if (reason.kind == msg::CloseKind::by_peer) kind = Term::sym("msglay_incoming");
  if (reason.kind == msg::CloseKind::by_error)
    kind = Term::compound("msglay_error", {Term::integer(reason.code), Term::integer(0)});
  write_event(session, event_text(Term::compound("e_close", {kind})));
  if (!reason.message.empty()) d_.write_line(reason.message);
  forget(session);
}

void PeerChannel::on_error(msg::SessionHandle session, const msg::ErrorReport& error) {
  Term kind = Term::sym("msglay_errevaccept");
  if (error.kind == msg::ErrorKind::host_not_found) kind = Term::sym("msglay_errevconnect");
  if (error.kind == msg::ErrorKind::connect_failed)
    kind = Term::compound("msglay_erreventconnect", {Term::integer(error.code)});
  write_event(session, event_text(Term::compound("e_error", {kind})));
  if (!error.message.empty()) d_.write_line(error.message);
  if (error.kind == msg::ErrorKind::host_not_found || error.kind == msg::ErrorKind::connect_failed) forget(session);
}

void PeerChannel::forget(msg::SessionHandle session) {
  peer_session_.remove_all<sock>([&](const sock& s) { return s.session == session.value; });
  if (!listener_ || session != *listener_) server_sessions_.erase(session.value);
  // With no peer left, the next one asks again for what this one was given.
  if (!peer_session_.contains<sock>()) forget_peer();
}

void PeerChannel::forget_peer() {
  consent_.reset();
  chat_consent_.reset();
  refused_natural_ = false;
  peer_partner_.clear();
  if (natural_from_peer_) d_.session().remove_all<inet_protocol>();
  natural_from_peer_ = false;
}

// ---- A received text ----

bool PeerChannel::proc_inet_str(msg::SessionHandle session, const std::string& text) {
  ReplyScope reply(reply_to_, session);
  // A channel command: "#" first, then its name and its argument.
  if (!text.empty() && text.front() == '#') {
    if (auto t = grammar::next_token(text, 1)) {
      const std::string_view command = std::string_view(text).substr(t->begin, t->end - t->begin);
      if (proc_inet_str2(command, std::string_view(text).substr(t->end))) return true;
    }
  }
  if (chk_chat()) {
    if (!d_.clear_txt()) return false;
    return d_.add_txt(shown_text(text));
  }
  if (d_.session().contains<inet_protocol>([](const inet_protocol& p) { return p.protocol == "natural"; })) {
    d_.inet_dialogue(text);
    return true;
  }
  run_ehandler(text);
  return true;
}

bool PeerChannel::proc_inet_str2(std::string_view command, std::string_view rest) {
  if (rest.substr(0, 2) != "(\"") return false;
  if (command == "inet_protocol" || command == "talk_to") {
    const auto name = token_at(rest, 2);
    if (!name) return false;
    if (command == "inet_protocol") {
      set_protocol(std::string(*name));
    } else {
      peer_partner_ = std::string(*name);
      offer_chat();
    }
    return true;
  }
  if (command == "msg" && rest.size() >= 4) {
    d_.write_line(shown_text(rest.substr(2, rest.size() - 4)));
    return true;
  }
  return false;
}

void PeerChannel::set_protocol(const std::string& name) {
  if (name == "natural") {
    if (!allow_dialogue_ && !consent_) {
      consent_ = d_.questions().ask("Peer",
                                    "The peer asks to run its texts as dialogue here: to store, answer "
                                    "and carry out what it sends as if you had typed it. Allow it?",
                                    {"&Yes", "&No"}) == 0;
    }
    if (!allow_dialogue_ && !*consent_) {
      refused_natural_ = true;
      d_.write_line(kNaturalRefused);
      return;
    }
    natural_from_peer_ = true;
  }
  refused_natural_ = false;
  d_.session().remove_all<inet_protocol>();
  d_.session().add(inet_protocol{name});
}

void PeerChannel::offer_chat() {
  // What is shown changes at once; where the local user's own sentences go
  // changes only when the user agrees, asked once a connection.
  if (chat_consent_) {
    // Agreed to: the chat ends here when the peer's does.
    if (*chat_consent_ && !is_remote(peer_partner_) &&
        d_.session().contains<talk_to>([](const talk_to& t) { return t.partner == "remote_user"; })) {
      d_.session().replace(talk_to{peer_partner_});
      d_.write_line("Talk to " + peer_partner_ + ".");
    }
    return;
  }
  if (peer_partner_ != "remote_user") return;
  if (d_.session().contains<talk_to>([](const talk_to& t) { return is_remote(t.partner); })) return;
  chat_consent_ = d_.questions().ask("Peer",
                                     "The peer wants to chat with you. Send the sentences you type to the "
                                     "peer as well?",
                                     {"&Yes", "&No"}) == 0;
  if (!*chat_consent_) return;
  d_.session().replace(talk_to{"remote_user"});
  d_.write_line("Talk to remote_user.");
}

bool PeerChannel::chk_chat() const {
  if (refused_natural_ || is_remote(peer_partner_)) return true;
  return d_.session().contains<talk_to>([](const talk_to& t) { return is_remote(t.partner); });
}

void PeerChannel::run_ehandler(const std::string& text) {
  Reaction& r = d_.reaction();
  // A Break pressed while nothing ran is not this proof's.
  d_.session().remove_all<break_flag>();
  // The rules run because of the peer's text: with the peer's limits.
  Dialogue::PeerLimits limits(d_, true);
  try {
    r.ehandler(d_, "str", Term::str(text));
  } catch (const std::exception& e) {
    d_.write_line(std::string("Error in the rules for the peer's text: ") + e.what());
  }
}

// ---- The "Connect as" dialog ----

bool PeerChannel::dlg_connect_Create() {
  if (shut_) return false;
  const gui::CustomRequest request{"connect",
                                   "Connect as",
                                   {{"role", "client"},
                                    {"host", ""},
                                    {"port", std::to_string(kDefaultPeerPort)},
                                    {"allow", allow_dialogue_ ? "1" : "0"}}};
  const std::optional<gui::Fields> answer = d_.questions().custom(request);
  if (!answer) return false;
  auto field = [&](const char* name) {
    auto it = answer->find(name);
    return it == answer->end() ? std::string() : it->second;
  };
  allow_dialogue_ = field("allow") == "1";
  std::string port_text = field("port");
  while (!port_text.empty() && port_text.back() == ' ') port_text.pop_back();
  while (!port_text.empty() && port_text.front() == ' ') port_text.erase(0, 1);
  const std::optional<std::int64_t> port = core::parse_int(port_text);
  if (!port || *port < 1 || *port > 65535) {
    d_.write_line(kBadPort);
    return false;
  }
  return inetmsg_open(field("role") == "server" ? "server" : "client", field("host"), static_cast<int>(*port));
}

// ---- User file output and small services ----

void write_file(core::OutputRouter& out, const facts::TermList& values) {
  for (const Term& v : values) {
    switch (v.kind()) {
      case facts::TermKind::Str: out.write(v.text()); break;
      case facts::TermKind::Real: out.write(core::format_real(v.as_real())); break;
      case facts::TermKind::Int: out.write(std::to_string(v.as_int())); break;
      default: break;  // words, lists, compounds write nothing
    }
  }
}

std::string shown_text(std::string_view text) {
  if (text.size() <= kShownTextBytes) return std::string(text);
  // Cut before a character's continuation bytes, never inside a character.
  std::size_t cut = kShownTextBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(core::utf8_length(text)) + " characters)";
}

double conv_rates(std::string_view text) {
  const auto t = token_at(text, 0);
  if (!t || t->front() < '0' || t->front() > '9') return 0.0;
  return core::parse_real(*t).value_or(0.0);
}

}  // namespace velmor::dialogue
