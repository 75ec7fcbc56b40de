#include "Application.h"
#include "Support/Process.h"
#include "Support/Recorder.h"
#include "Support/Rows.h"
#include "Support/StandardOutput.h"
#include "Support/TemporaryDirectory.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>

namespace Faults {
namespace {

using testing::HasSubstr;
using testing::Not;

/// What a server might say: the first is what it should.
std::vector<LoopbackReply> indiscreetReplies() {
  const Support::Values values{
      {"{fields}",
       "X-Echo: Bearer canary-bearer\r\nSet-Cookie: canary-auth=canary-interaction\r\n"
       "Location: https://canary-bearer:canary-auth@canary.invalid/?q=canary-question\r\n"
       "WWW-Authenticate: Bearer realm=\"canary-bearer\"\r\n"}};
  std::vector<LoopbackReply> replies;
  for (const auto& row : Support::rowsOf("Faults/Data/IndiscreetReplies.txt", values)) {
    replies.emplace_back(row[1], Support::thenIn(row[0]));
  }
  return replies;
}

/// Finds secrets where they don't belong: they hold "canary", but for one that is a number.
void expectNoSecret(const std::string& text) {
  EXPECT_THAT(text, Not(HasSubstr("canary")));
  EXPECT_THAT(text, Not(HasSubstr("86753098")));
}

void expectNoSecret(const PellixPlatform::Error& error) {
  expectNoSecret(error.description());
  expectNoSecret(error.localizedDescription());
  for (const auto& [key, value] : error.userInfo()) {
    expectNoSecret(key);
    if (const auto* text = std::get_if<std::string>(&value)) expectNoSecret(*text);
  }
}

class SecretsTest : public testing::Test {
 protected:
  const std::vector<LoopbackReply> replies_ = indiscreetReplies();
  std::atomic<const LoopbackReply*> reply_ = nullptr;
  std::atomic<bool> settingsAreFine_ = true;
  const LoopbackServer server_{[this](const LoopbackRequest& request) {
    const bool isSettings = request.head.starts_with("GET ");
    return isSettings && settingsAreFine_ ? LoopbackReply{properReply(request)} : *reply_;
  }};
};

TEST_F(SecretsTest, AreInNoLogLineAndNoError) {
  const Support::LogRecorder log;
  const Support::StandardOutput output;
  std::size_t errors = 0;
  const auto run = [&](const std::string& token, const std::string& question) {
    const Application application(server_.origin(), {.token = [=] { return token; }});
    for (const auto& calls : application.runOperations(question)) {
      if (calls.empty() || !calls[0]) continue;
      expectNoSecret(*calls[0]);
      ++errors;
    }
  };
  for (const auto& reply : replies_) {
    for (const bool isFine : {true, false}) {
      SCOPED_TRACE(reply.bytes + (isFine ? "" : " from the first request on"));
      reply_ = &reply;
      settingsAreFine_ = isFine;
      run("canary-bearer", "canary-question");
    }
  }
  reply_ = &replies_[0];
  settingsAreFine_ = true;
  run("canary-bearer\r\nX: y", "canary-question");  // can't be sent
  run("canary-bearer", "canary-question\xFF");      // can't be encoded

  EXPECT_GT(errors, 4 * replies_.size());
  EXPECT_GT(log.lines().size(), 4 * replies_.size());
  for (const auto& line : log.lines()) expectNoSecret(line);
  EXPECT_THAT(output.text(), HasSubstr("Error: "));
  expectNoSecret(output.text());
  std::string sent;  // where they do belong
  for (const auto& request : server_.requests()) sent += request.head + request.body;
  for (const auto* secret : {"Bearer canary-bearer\r", "canary-question", "canary-interaction"}) {
    EXPECT_THAT(sent, HasSubstr(secret));
  }
}

#ifdef PELLIX_PROGRAM

TEST_F(SecretsTest, AreNotAmongWhatPellixSays) {
  const Support::TemporaryDirectory directory;
  directory.write("answer.json", properAnswer);
  directory.write("broken.json", R"({"deflection":"canary-auth","canary-interaction":)");
  /// What it writes on standard output.
  const auto run = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {PELLIX_PROGRAM, "--verbose"});
    const auto outcome = Support::runProcess(
        std::move(arguments),
        {{"PELLIX_ACCOUNT_URL", server_.origin()}, {"PELLIX_TOKEN", "canary-bearer"}});
    EXPECT_FALSE(outcome.errors.empty());
    expectNoSecret(outcome.errors);
    return outcome.output;
  };
  const std::vector<std::string> ask{"ask", "canary-question"};
  const auto resolve = [&](const std::string& file) -> std::vector<std::string> {
    return {"resolve", "--interaction", directory.path() / file, "--article", "1"};
  };
  auto reject = resolve("answer.json");
  reject.insert(reject.end(), {"--reason", "1"});
  reject[0] = "reject";
  for (const auto& reply : replies_) {
    SCOPED_TRACE(reply.bytes);
    reply_ = &reply;
    expectNoSecret(run(ask));
    expectNoSecret(run({"doctor", "--report", directory.path() / "report"}));
    expectNoSecret(directory.read("report"));
    expectNoSecret(run((&reply - replies_.data()) % 2 == 0 ? resolve("answer.json") : reject));
  }
  expectNoSecret(run(resolve("broken.json")));
  settingsAreFine_ = false;
  expectNoSecret(run(ask));
  settingsAreFine_ = true;
  reply_ = &replies_[0];
  EXPECT_EQ(run({"ask", "--json", "canary-question"}), std::string(properAnswer) + "\n");
}

#endif

}  // namespace
}  // namespace Faults
