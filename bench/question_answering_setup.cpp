// The program of the question-answering benchmark: headless in a fresh
// folder, with an engine over its knowledge base and the answerer.
#include <filesystem>
#include <random>

#include "app_shell/program.h"
#include "english_writer/english_writer.h"
#include "grammar/forms.h"
#include "knowledge_base/engine.h"
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/questions.h"
#include "program_state/program_state.h"
#include "question_answering/question_answering.h"
#include "question_answering_bench.h"

namespace fs = std::filesystem;
using namespace velmor;

struct Bench::Parts {
  Parts() : folder(fs::temp_directory_path() / ("velmor-qa-bench-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(folder);
    gui.use(&dialogs);
    shell::ProgramOptions options;
    options.folder = folder;
    options.data_dir = fs::path(VELMOR_DATA_DIR);
    program = std::make_unique<shell::Program>(gui, options);
    program->start();
    engine = std::make_unique<kb::Engine>(heap, program->kb, program->semantics, program->state.output, host,
                                          builtins);
    forms = std::make_unique<grammar::DictionaryForms>(program->dictionary);
    writer = std::make_unique<english::EnglishWriter>(*forms, values);
    qa = std::make_unique<qa::QuestionAnswering>(*engine, *writer);
  }
  ~Parts() {
    qa.reset();
    writer.reset();
    engine.reset();
    program.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  fs::path folder;
  gui::Gui gui;
  gui::ScriptedQuestions dialogs;
  std::unique_ptr<shell::Program> program;
  kb::Heap heap;
  kb::EngineHost host;
  kb::Builtins builtins;
  std::unique_ptr<kb::Engine> engine;
  std::unique_ptr<grammar::DictionaryForms> forms;
  english::NoWordValues values;
  std::unique_ptr<english::EnglishWriter> writer;
  std::unique_ptr<qa::QuestionAnswering> qa;
};

// The window's events let through: the store commits what it holds. Then
// the events that follow (the window's first paint, which the platform asks
// for a moment later) are let through too, so that the first question timed
// does not pay for painting a window that was never shown before.
void Bench::stored() {
  parts_->gui.processEvents();
  for (int i = 0; i < 3; ++i) parts_->gui.waitForEvents(20);
}

Bench::Bench()
    : parts_(std::make_unique<Parts>()), program(*parts_->program), qa(*parts_->qa), output(program.state.output) {}

Bench::~Bench() = default;
