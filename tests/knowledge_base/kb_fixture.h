// A knowledge base in a fresh folder, and sentences written in the facts
// notation of the sentence term.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar/semantics.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/output.h"
#include "platform_layer/facts/term_text.h"
#include "platform_layer/extdb/temp_dir.h"
#include "program_state/fact_stores.h"
#include "term_conversion/conversion.h"

namespace velmor::kb::testing {

using S = std::string;
using Texts = std::vector<S>;
using extdb::testing::TempDir;

// A dictionary word of the given base (and surface) form.
inline S w(const S& base, const S& surface = "") {
  return "w(\"" + (surface.empty() ? base : surface) + "\",\"" + base + "\",n([]),1)";
}
inline S np(const S& word) { return "n(n," + word + ",n)"; }
inline S chain(const Texts& items) {
  S out = "n";
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    out = "ll(\"" + S(it + 1 == items.rend() ? "" : "and") + "\"," + *it + "," + out + ")";
  return "ml(0," + out + ")";
}
inline S nouns(const Texts& heads) {
  Texts items;
  for (const S& h : heads) items.push_back(np(h));
  return "n(" + chain(items) + ")";
}
// A statement: subject head words, verb, object head words.
inline S statement(const Texts& subjects, const S& verb, const Texts& objects = {}) {
  const S subject = subjects.empty() ? "n" : "s(" + nouns(subjects) + ")";
  const S object = objects.empty() ? "n" : "d(" + nouns(objects) + ")";
  return "s(" + subject + ",p(vp(" + chain({"vp(" + verb + "," + object + ",n,n,n)"}) + ")),s(\"n\"))";
}
// "The cat sees the dog."
inline const S kCatSeesDog = statement({w("cat")}, w("see", "sees"), {w("dog")});

// The sentence of a facts text, and its generic form (kb_fixture.cpp).
grammar::sent sentence(const S& text);
grammar::sterm head_of(const S& text);
inline const grammar::sterm kTrue = grammar::sterm::a{"true"};

class KbTest : public ::testing::Test {
 protected:
  // Opens "inf.kbo" in a fresh folder; made and ended in kb_fixture.cpp, so
  // that a test file does not compile the store's construction again.
  KbTest();
  ~KbTest() override;

  S file() const { return dir.file("inf.kbo"); }
  void indexing(bool on) {
    settings.remove_all<state::indexing_flag>();
    if (on) settings.add(state::indexing_flag{});
  }
  Ref fact(const S& text, const S& chain = "general", int mode = 1) {
    return kb.insert_kb(mode, chain, head_of(text), kTrue);
  }
  // Every key of a tree, as list_keys writes it.
  Texts keys(const S& tree) {
    sink.clear();
    kb.list_keys(tree);
    Texts out;
    std::string text = sink.text();
    sink.clear();
    for (std::size_t at = text.find("\n*"); at != std::string::npos; at = text.find("\n*", at + 1)) {
      const std::size_t end = text.find("*", at + 2);
      out.push_back(text.substr(at + 2, end - at - 2));
    }
    return out;
  }
  // The references of every candidate of `goal`.
  std::vector<Ref> candidates(const S& goal) {
    std::vector<Ref> out;
    kb.ind_clause(sentence(goal), [&](const Clause& c) {
      out.push_back(c.ref);
      return false;
    });
    return out;
  }

  TempDir dir;
  extdb::Registry databases;
  state::ScreenSettings settings;
  grammar::Semantics semantics;
  core::StringSink sink;
  core::OutputRouter out;
  std::optional<state::KbName> kb_name;
  KnowledgeBase kb;
};

}  // namespace velmor::kb::testing
