// The output router: where text written "to the current output" goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmor::core {

// A device that takes output text: the message window, the answer file, the
// peer, a user file. write() either takes the whole text or throws.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void write(std::string_view text) = 0;
};

// Collects everything written into one string.
class StringSink : public OutputSink {
 public:
  void write(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

// Hands every text to a callback.
class CallbackSink : public OutputSink {
 public:
  explicit CallbackSink(std::function<void(std::string_view)> callback)
      : callback_(std::move(callback)) {}
  void write(std::string_view text) override { callback_(text); }

 private:
  std::function<void(std::string_view)> callback_;
};

// Writes to a file. The file is open from construction to destruction.
// With Flush::each_write (the default) every write is flushed at once, so
// that the file holds it when write() returns and a failure (a full disk)
// is reported by that write; with Flush::when_asked the text is held in a
// buffer until flush(), or until the buffer is full, and a failure is
// reported by the write or the flush that sends it. The buffer is the
// size of one block of the file (at most 8 KiB); a full one is sent whole,
// and a text of whole blocks more goes on at once, so that the file holds
// at each point what a C stream of that buffer would have sent. Every
// write goes to the end of the file as it stands then (the first after
// truncate() over the old text it empties), so two sinks over one file
// never write over each other's text.
class FileSink : public OutputSink {
 public:
  enum class Mode { kTruncate, kAppend };
  // Whether a symbolic link as the file's own name is followed or refused
  // (a name already resolved inside a folder, which a link made since must
  // not lead elsewhere).
  enum class Links { follow, refuse };
  enum class Flush { each_write, when_asked };
  // Whether the file is opened for reading back too, where its permissions
  // allow that (else for writing only, as with Reading::no).
  enum class Reading { no, where_allowed };

  // Opens (creating when missing) the file at `path`; kTruncate empties it.
  // Throws FileError when the file cannot be opened, or, with
  // Links::refuse, when `path` is a symbolic link.
  explicit FileSink(const std::filesystem::path& path, Mode mode = Mode::kAppend, Links links = Links::follow,
                    Flush flush = Flush::each_write, Reading reading = Reading::no);
  // Text still held is written, and a failure is not reported: call
  // flush() first where it must be.
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  // Throws FileError when the text cannot be written.
  void write(std::string_view text) override;
  // Writes what is held; throws FileError when it cannot be written.
  void flush();

  // Whether `path` names this sink's file now: the file itself, not a link
  // to it, with the type and permission bits it had when it was opened. A
  // sink kept open between uses goes on writing only where opening `path`
  // anew would reach the same file in the same way.
  bool still_at(const std::filesystem::path& path) const;
  // Empties the file, as Mode::kTruncate does at the opening; what is held
  // is written first. The emptying waits for the next text sent, which
  // then goes over the old bytes from the start (the rest cut off), or,
  // with nothing sent, for the next flush(), size() or read_from() or the
  // end of the sink: the file system neither frees the file's blocks nor
  // takes them again, which costs it more than the write. Text other
  // handles append meanwhile is kept before this sink's, as it would be
  // in a file emptied at once; until then a reader of the file sees its
  // old text. A sink that cannot read its file back empties it at once.
  // Throws FileError when the file cannot be changed.
  void truncate();

  // Whether the file was opened for reading back (Reading::where_allowed
  // and its permissions allowed it).
  bool readable() const { return readable_; }
  // REQUIRES: readable(). The file's size and its bytes from `offset` to
  // its end as they stand now, with what is held written first; throw
  // FileError when the file cannot be written or read.
  std::size_t size();
  std::string read_from(std::size_t offset);

 private:
  // Sends `text` to the end of the file whole (over the old bytes from the
  // start while the file is to be emptied); throws FileError.
  void send(std::string_view text);
  // The emptying truncate() asked, with `text` sent after it; throws
  // FileError.
  void empty_then_send(std::string_view text);
  // Writes `text` whole: at the end of the file, or, with `at`, from that
  // offset on, which it advances past what is written; throws FileError.
  void write_whole(std::string_view text, off_t* at);
  // One write of `text` from offset `at`, as pwrite, past the descriptor's
  // O_APPEND (which Linux applies to a positioned write too): RWF_NOAPPEND
  // says so for that write alone; a kernel without it (before 6.9) has the
  // flag lifted around the write.
  ssize_t write_at(std::string_view text, off_t at);

  std::string name_;
  bool readable_ = false;
  int fd_;
  Flush flush_;
  // The text held: held_size_ bytes of room for block_, made at the first
  // write.
  std::unique_ptr<char[]> held_;
  std::size_t held_size_ = 0;
  std::size_t block_ = 0;
  // Whether the file is to be emptied before anything more goes into it
  // or is read from it (truncate), and its size and change time then.
  bool emptying_ = false;
  long long emptied_size_ = 0;
  long long emptied_change_ = 0;
  // Whether positioned writes lift O_APPEND (write_at), and the
  // descriptor's status flags, once asked for that.
  bool lift_append_ = false;
  int status_flags_ = -1;
  // The file's device, number and mode at the opening.
  unsigned long long device_ = 0, inode_ = 0;
  unsigned mode_ = 0;
};

// Holds the current output sink. Until a sink is set, output is dropped.
// The router neither owns the sinks nor outlives the need for them: a sink
// must stay alive while it is current.
class OutputRouter {
 public:
  OutputRouter() : current_(&discard_) {}
  explicit OutputRouter(OutputSink& initial) : current_(&initial) {}
  OutputRouter(const OutputRouter&) = delete;
  OutputRouter& operator=(const OutputRouter&) = delete;

  // Writes `text` to the current sink.
  void write(std::string_view text) { current_->write(text); }
  OutputSink& current() const { return *current_; }

  // Makes `sink` current. A scope that is open keeps the sink it will
  // restore; use OutputScope for a temporary switch.
  void set_current(OutputSink& sink) { current_ = &sink; }

 private:
  class DiscardSink : public OutputSink {
   public:
    void write(std::string_view) override {}
  };
  DiscardSink discard_;
  OutputSink* current_;
};

// Switches the router to `sink` for the life of the scope and restores the
// sink that was current before on every exit, exceptions included. Scopes
// nest; they must end in the reverse order of their start, as C++ scopes do.
class OutputScope {
 public:
  OutputScope(OutputRouter& router, OutputSink& sink)
      : router_(router), previous_(router.current()) {
    router_.set_current(sink);
  }
  ~OutputScope() { router_.set_current(previous_); }
  OutputScope(const OutputScope&) = delete;
  OutputScope& operator=(const OutputScope&) = delete;

 private:
  OutputRouter& router_;
  OutputSink& previous_;
};

}  // namespace velmor::core
