// The scripted stand-in for modal questions: answers from a queue, records
// every question.
#include <utility>

#include "platform_layer/gui/questions.h"

namespace velmor::gui {

// These names end up in the failure messages of take() and expectDone().
const char* kindName(QuestionKind kind) {
  switch (kind) {
    case QuestionKind::Note: return "note";
    case QuestionKind::Error: return "error";
    case QuestionKind::Ask: return "ask";
    case QuestionKind::GetString: return "get_string";
    case QuestionKind::ListSelect: return "list_select";
    case QuestionKind::OpenFile: return "open_file";
    case QuestionKind::SaveFile: return "save_file";
    case QuestionKind::OpenFiles: return "open_files";
    case QuestionKind::Custom: return "custom";
  }
  // Reached only for a value outside the enumerators. With no default case, a compiler can warn
  // when a new kind is not handled above.
  return "question";
}

// Queues the button index for the next ask(). The range is checked only when the question comes,
// because the buttons are not known before.
void ScriptedQuestions::answerAsk(int button_index) {
  Answer a(QuestionKind::Ask);
  a.index = button_index;
  answers_.push_back(std::move(a));
}

// nullopt plays a cancelled prompt, and an empty string an accepted empty one.
void ScriptedQuestions::answerString(std::optional<std::string> text) {
  Answer a(QuestionKind::GetString);
  a.text = std::move(text);
  answers_.push_back(std::move(a));
}

// An index of -1 plays a cancelled list.
void ScriptedQuestions::answerList(int index) {
  Answer a(QuestionKind::ListSelect);
  a.index = index;
  answers_.push_back(std::move(a));
}

void ScriptedQuestions::answerOpenFile(std::string path) {
  Answer a(QuestionKind::OpenFile);
  // Exactly one path is stored, even an empty one, and openFileName() relies on that when it takes
  // front().
  a.paths.push_back(std::move(path));
  answers_.push_back(std::move(a));
}

void ScriptedQuestions::answerSaveFile(std::string path) {
  Answer a(QuestionKind::SaveFile);
  a.paths.push_back(std::move(path));
  answers_.push_back(std::move(a));
}

void ScriptedQuestions::answerOpenFiles(std::vector<std::string> paths) {
  Answer a(QuestionKind::OpenFiles);
  a.paths = std::move(paths);
  answers_.push_back(std::move(a));
}

void ScriptedQuestions::answerCustom(std::optional<Fields> fields) {
  Answer a(QuestionKind::Custom);
  a.fields = std::move(fields);
  answers_.push_back(std::move(a));
}

// The reference points into asked_, so use it before the next question is recorded.
const Question& ScriptedQuestions::last() const {
  if (asked_.empty()) throw ScriptError("no question was asked");
  return asked_.back();
}

// Meant for the end of a script. Recorded failures come first, since a mismatch also leaves its
// answer in the queue and the leftover count would hide the cause.
void ScriptedQuestions::expectDone() const {
  if (!failures_.empty()) throw ScriptError(failures_.front());
  if (!answers_.empty())
    throw ScriptError(std::to_string(answers_.size()) + " scripted answer(s) left, the next for " +
                      kindName(answers_.front().kind));
}

// The common path of the questions that need an answer: it records the question, checks that the
// front answer is of the same kind, and removes and returns it. Answers are therefore used
// strictly in the order they were queued.
ScriptedQuestions::Answer ScriptedQuestions::take(Question q) {
  // The kind and the description are copied out before q is moved into asked_, as its strings
  // can't be relied on afterwards.
  const QuestionKind kind = q.kind;
  const std::string what = std::string(kindName(kind)) + " \"" + q.title + "\" (" + q.text + ")";
  // Recorded before the checks, so last() shows the question even when it had no fitting answer.
  asked_.push_back(std::move(q));
  std::string failure;
  if (answers_.empty()) {
    failure = "no scripted answer for " + what;
  } else if (answers_.front().kind != kind) {
    failure = std::string("scripted answer is for ") + kindName(answers_.front().kind) + ", asked " + what;
  }
  if (!failure.empty()) {
    // Kept as well as thrown: if the calling code swallows the exception, expectDone() still
    // reports it. The mismatched answer stays at the front of the queue.
    failures_.push_back(failure);
    throw ScriptError(failure);
  }
  Answer a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

// Accepts lowest <= index < count. With three items and lowest -1, the values -1 to 2 pass and 3
// fails. By then take() has already removed the answer.
int ScriptedQuestions::checkIndex(int index, int lowest, std::size_t count, const std::string& title) {
  if (index < lowest || index >= static_cast<int>(count)) {
    std::string f = "scripted index " + std::to_string(index) + " out of range for \"" + title + "\"";
    failures_.push_back(f);
    throw ScriptError(f);
  }
  return index;
}

// Notes and errors are only recorded. They return nothing, so they use up no answer and can't
// fail.
void ScriptedQuestions::note(const std::string& title, const std::string& text) {
  Question q;
  q.kind = QuestionKind::Note;
  q.title = title;
  q.text = text;
  asked_.push_back(std::move(q));
}

void ScriptedQuestions::error(const std::string& title, const std::string& text) {
  Question q;
  q.kind = QuestionKind::Error;
  q.title = title;
  q.text = text;
  asked_.push_back(std::move(q));
}

int ScriptedQuestions::ask(const std::string& title, const std::string& text,
                           const std::vector<std::string>& buttons) {
  Question q;
  q.kind = QuestionKind::Ask;
  q.title = title;
  q.text = text;
  q.buttons = buttons;
  // The lowest index is 0 because a button must be chosen; with no buttons every index fails.
  return checkIndex(take(std::move(q)).index, 0, buttons.size(), title);
}

std::optional<std::string> ScriptedQuestions::getString(const std::string& title, const std::string& prompt,
                                                        const std::string& initial) {
  Question q;
  q.kind = QuestionKind::GetString;
  q.title = title;
  q.text = prompt;
  q.initial = initial;
  return take(std::move(q)).text;
}

int ScriptedQuestions::listSelect(const std::string& title, const std::vector<std::string>& items,
                                  int preselected) {
  Question q;
  q.kind = QuestionKind::ListSelect;
  q.title = title;
  q.items = items;
  q.preselected = preselected;
  // Here -1 is allowed too, as the result for no choice.
  return checkIndex(take(std::move(q)).index, -1, items.size(), title);
}

namespace {
// Shared by the three file questions. The whole request is kept in `file`, so a script can also
// check its filters and folder.
Question fileQuestion(QuestionKind kind, const FileRequest& r) {
  Question q;
  q.kind = kind;
  q.title = r.title;
  q.initial = r.initial_name;
  q.file = r;
  return q;
}
}  // namespace

std::string ScriptedQuestions::openFileName(const FileRequest& request) {
  // front() is valid because take() lets only an OpenFile answer through, and that always holds
  // one path.
  return take(fileQuestion(QuestionKind::OpenFile, request)).paths.front();
}

std::string ScriptedQuestions::saveFileName(const FileRequest& request) {
  return take(fileQuestion(QuestionKind::SaveFile, request)).paths.front();
}

std::vector<std::string> ScriptedQuestions::openFileNames(const FileRequest& request) {
  return take(fileQuestion(QuestionKind::OpenFiles, request)).paths;
}

std::optional<Fields> ScriptedQuestions::custom(const CustomRequest& request) {
  Question q;
  q.kind = QuestionKind::Custom;
  q.title = request.title;
  // The dialog's name serves as the text, so it shows up in failure messages.
  q.text = request.name;
  q.custom = request;
  return take(std::move(q)).fields;
}

}  // namespace velmor::gui
