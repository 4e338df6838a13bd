// A program listening as a server for the hostile-peer tests: its
// reaction records what it is given to run and what reaches the user's
// ehandler rules.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue_loop/peer_channel.h"
#include "support/peer_fixture.h"

namespace velmor::testing {

// A program listening in the given framing, with a reaction that records
// what it is given to run and what reaches the user's ehandler rules.
struct Server : PeerSide {
  explicit Server(msg::Framing f) : PeerSide(f, {12, 0, 0}) {
    reaction.received = [this](dialogue::Dialogue&, const std::string& text) {
      received.push_back(text);
      return true;
    };
    EXPECT_TRUE(channel().inetmsg_open("server", "", 0));
  }
  // The program's own user is still answered.
  void expect_it_answers_its_user() {
    const std::size_t before = reaction.seen.size();
    s.run("Tom is a man.");
    ASSERT_EQ(reaction.seen.size(), before + 1);
    EXPECT_EQ(reaction.seen.back().text, "Tom is a man.");
  }

  std::vector<std::string> received;
};

}  // namespace velmor::testing
