// Every modal question the program asks, behind one interface: the Qt
// dialogs for the user, and a scripted stand-in that tests fill with answers.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QWidget;

namespace velmor::gui {

// A pair of a file dialog's filter list: a name shown to the user and a
// pattern ("*.scp"; several patterns separated by ";").
struct FileFilter {
  std::string name;
  std::string pattern;
};

struct FileRequest {
  std::string title;
  std::string initial_name;         // "*.dba" or a file name
  std::vector<FileFilter> filters;  // in order; the first is selected
  std::string folder;               // start folder; empty: the current folder
  // Save dialogs: the caller asks itself before it replaces an existing
  // file, so the dialog does not.
  bool caller_confirms_overwrite = false;
};

// The fields of one of the program's own modal dialogs, by name.
using Fields = std::map<std::string, std::string>;

// A request for one of the program's own modal dialogs: `name` says which
// ("add_word"), `fields` gives its initial values.
struct CustomRequest {
  std::string name;
  std::string title;
  Fields fields;
};

class Questions {
 public:
  virtual ~Questions() = default;

  // A message with an OK button.
  virtual void note(const std::string& title, const std::string& text) = 0;
  virtual void error(const std::string& title, const std::string& text) = 0;

  // A question with the given buttons (texts with "&"; REQUIRES: at least
  // one). Returns the index of the pressed button, 0 for the first; closing
  // the box without a button gives the index of the last button.
  virtual int ask(const std::string& title, const std::string& text,
                  const std::vector<std::string>& buttons) = 0;

  // A line of text with a prompt, starting with `initial`. std::nullopt when
  // cancelled; an accepted empty line is "".
  virtual std::optional<std::string> getString(const std::string& title, const std::string& prompt,
                                               const std::string& initial) = 0;

  // A choice from `items`, `preselected` (-1: none) marked at first. Returns
  // the index chosen, -1 when closed without a choice.
  virtual int listSelect(const std::string& title, const std::vector<std::string>& items,
                         int preselected) = 0;

  // File names: a full path, or "" when cancelled; the list is empty when
  // cancelled.
  virtual std::string openFileName(const FileRequest& request) = 0;
  virtual std::string saveFileName(const FileRequest& request) = 0;
  virtual std::vector<std::string> openFileNames(const FileRequest& request) = 0;

  // One of the program's own modal dialogs. Returns the final fields when
  // the user accepted, std::nullopt when cancelled.
  virtual std::optional<Fields> custom(const CustomRequest& request) = 0;
};

// The real dialogs: QMessageBox, QInputDialog, QFileDialog and a list
// dialog, modal over `parent`. The program's own dialogs are registered by
// name; custom() of a name without a registered dialog throws
// std::invalid_argument.
class QtQuestions : public Questions {
 public:
  using CustomDialog = std::function<std::optional<Fields>(QWidget* parent, const CustomRequest&)>;

  // Starts with the dialogue's own dialogs registered (dialogue_dialogs.h).
  explicit QtQuestions(QWidget* parent = nullptr);
  void setParent(QWidget* parent) { parent_ = parent; }
  void registerCustom(const std::string& name, CustomDialog dialog);

  void note(const std::string& title, const std::string& text) override;
  void error(const std::string& title, const std::string& text) override;
  int ask(const std::string& title, const std::string& text,
          const std::vector<std::string>& buttons) override;
  std::optional<std::string> getString(const std::string& title, const std::string& prompt,
                                       const std::string& initial) override;
  int listSelect(const std::string& title, const std::vector<std::string>& items,
                 int preselected) override;
  std::string openFileName(const FileRequest& request) override;
  std::string saveFileName(const FileRequest& request) override;
  std::vector<std::string> openFileNames(const FileRequest& request) override;
  std::optional<Fields> custom(const CustomRequest& request) override;

 private:
  QWidget* parent_;
  std::map<std::string, CustomDialog> custom_;
};

enum class QuestionKind { Note, Error, Ask, GetString, ListSelect, OpenFile, SaveFile, OpenFiles, Custom };

// Name of a kind as used in messages ("ask", "open_file", ...).
const char* kindName(QuestionKind kind);

// One question as it was asked. Fields not used by the kind stay empty.
struct Question {
  QuestionKind kind = QuestionKind::Note;
  std::string title;
  std::string text;                  // note/error text, ask question, getString prompt, custom name
  std::vector<std::string> buttons;  // ask
  std::string initial;               // getString initial text, file dialog initial name
  std::vector<std::string> items;    // listSelect
  int preselected = -1;              // listSelect
  FileRequest file;                  // the file dialogs
  CustomRequest custom;              // custom
};

// Thrown by ScriptedQuestions when a question finds no fitting answer.
class ScriptError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Answers questions from a queue of prepared answers, in order, and records
// every question asked. Notes and errors take no answer: they are only
// recorded. Every other question takes the next answer, which must be of its
// kind; an empty queue, an answer of another kind or a button or list index
// out of range throws ScriptError and
// is kept in failures(), so that a failure swallowed by an event handler
// still fails the test (check failures() or use expectDone()).
class ScriptedQuestions : public Questions {
 public:
  // Queue answers.
  void answerAsk(int button_index);
  void answerString(std::optional<std::string> text);  // nullopt: cancel
  void answerList(int index);                          // -1: closed
  void answerOpenFile(std::string path);               // "": cancel
  void answerSaveFile(std::string path);               // "": cancel
  void answerOpenFiles(std::vector<std::string> paths);
  void answerCustom(std::optional<Fields> fields);     // nullopt: cancel

  const std::vector<Question>& asked() const { return asked_; }
  const Question& last() const;  // REQUIRES: something was asked
  std::size_t pending() const { return answers_.size(); }
  const std::vector<std::string>& failures() const { return failures_; }
  // Throws ScriptError naming what went wrong when answers are left over or
  // a question failed.
  void expectDone() const;

  void note(const std::string& title, const std::string& text) override;
  void error(const std::string& title, const std::string& text) override;
  int ask(const std::string& title, const std::string& text,
          const std::vector<std::string>& buttons) override;
  std::optional<std::string> getString(const std::string& title, const std::string& prompt,
                                       const std::string& initial) override;
  int listSelect(const std::string& title, const std::vector<std::string>& items,
                 int preselected) override;
  std::string openFileName(const FileRequest& request) override;
  std::string saveFileName(const FileRequest& request) override;
  std::vector<std::string> openFileNames(const FileRequest& request) override;
  std::optional<Fields> custom(const CustomRequest& request) override;

 private:
  struct Answer {
    explicit Answer(QuestionKind k) : kind(k) {}
    QuestionKind kind;
    int index = -1;
    std::optional<std::string> text;
    std::vector<std::string> paths;
    std::optional<Fields> fields;
  };
  Answer take(Question q);
  // `index` when lowest <= index < count, else a recorded failure.
  int checkIndex(int index, int lowest, std::size_t count, const std::string& title);

  std::deque<Answer> answers_;
  std::vector<Question> asked_;
  std::vector<std::string> failures_;
};

}  // namespace velmor::gui
