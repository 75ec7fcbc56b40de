#include "Application.h"
#include "Support/Process.h"
#include "Support/Recorder.h"
#include "Support/StandardOutput.h"
#include "Support/TemporaryDirectory.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>

namespace Faults {
namespace {

using testing::HasSubstr;
using testing::Not;

// The secrets of an application hold "canary"; this is one that is a number.
constexpr char number[] = "8675309867530986753098675309";

/// What a server, or whoever stands in between, might say with secrets in every place.
std::vector<LoopbackReply> indiscreetReplies() {
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  const std::string answer = properAnswer;
  const std::string fields =
      "X-Echo: Bearer canary-bearer\r\nSet-Cookie: canary-auth=canary-interaction\r\n"
      "Location: https://canary-bearer:canary-auth@canary.invalid/?q=canary-question\r\n"
      "WWW-Authenticate: Bearer realm=\"canary-bearer\"\r\n";
  const auto with = [&answer](std::string_view what, const std::string& instead) {
    auto body = answer;
    return LoopbackReply{httpReply("200 OK", body.replace(body.find(what), what.size(), instead))};
  };
  return {
      {httpReply("200 OK", answer)},
      {httpReply("200 OK canary-bearer", answer, fields)},
      {httpReply("200 OK", "", fields)},
      {httpReply("302 canary-bearer", answer, fields)},
      {httpReply("401 canary-bearer", answer, fields)},
      {httpReply("500 canary-bearer", "canary-question", fields)},
      // Not the JSON that it should be.
      {httpReply("200 OK", "canary-bearer canary-question")},
      {httpReply("200 OK", R"({"canary-bearer":"canary-question"})")},
      {httpReply("200 OK", R"(["canary-bearer"])")},
      {httpReply("200 OK", answer + "canary-bearer")},
      {httpReply("200 OK", answer.substr(0, answer.find("canary") + 8))},
      with("7", "\"canary-auth\""),
      with("7", number),
      with("7", R"({"canary-auth":1})"),
      with("\"canary-auth\"", number),
      with("\"canary-auth\"", R"(["canary-auth"])"),
      with("canary-auth", "canary-auth\\q"),
      with("canary-auth", "canary-auth\xFF"),
      with("canary-auth", "canary-auth\n"),
      with("\"canary-interaction\"", number),
      with("interaction_access_token", "canary-interaction"),
      // Not the HTTP that it should be.
      {"canary-bearer\r\n\r\n", Then::close},
      {"HTTP/1.1 canary-bearer\r\n\r\n", Then::close},
      {"HTTP/canary-bearer 200 OK\r\n\r\n", Then::close},
      {ok + "canary-bearer\r\n\r\n", Then::close},
      {ok + "Content-Length: canary-bearer\r\n\r\n", Then::close},
      {ok + "Content-Length: 9\r\nContent-Length: " + number + "\r\n\r\n", Then::close},
      {ok + "Transfer-Encoding: canary-bearer\r\n\r\n", Then::close},
      {ok + "Transfer-Encoding: chunked\r\n\r\n-canary-bearer\r\n", Then::close},
      {ok + "Content-Encoding: canary-bearer\r\n\r\n" + answer, Then::close},
      {ok + fields + "Content-Length: 1000\r\n\r\n" + answer, Then::close},
      {ok + fields, Then::reset},
  };
}

/// Finds secrets where they don't belong.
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
    expectNoSecret(run({"doctor"}));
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
