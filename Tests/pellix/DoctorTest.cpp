#include "Support/Process.h"
#include "Support/TemporaryDirectory.h"

#include <AnswerService.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <array>

namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

using namespace std::chrono_literals;
using AnswerService::Service;

constexpr const char* answer =
    R"(body:{"deflection":{"id":1,"auth_token":"canary-auth"},"deflection_articles":[],)"
    R"("interaction_access_token":"canary-interaction"})";

AnswerService::Options account(AnswerService::Options options = {}) {
  options.token = "canary-token";
  options.defaultLocale = "de";
  return options;
}

using Pair = std::pair<std::string, std::string>;

struct Scene {
  AnswerService::Options service;
  Pair misbehaviour = {"interaction", answer};
  Pair variable;
  std::vector<std::string> arguments;
  bool trustsCertificate = true;
};

/// A scene with one thing wrong, and what doctor has to say of it.
struct Ailment {
  std::string check;
  std::string found;
  std::string remedy;
  Scene scene;
};

class Doctor : public testing::Test {
 protected:
  Support::Outcome examine(const Service& service, const Scene& scene,
                           std::vector<std::string> command) {
    std::map<std::string, std::string> environment{{"PELLIX_ACCOUNT_URL", service.baseUrl()},
                                                   {"PELLIX_TOKEN", "canary-token"}};
    environment[scene.variable.first] = scene.variable.second;
    if (scene.service.tls && scene.trustsCertificate) {
      directory.write("trusted.pem", service.certificatePem());
      command.insert(command.end(),
                     {"--certificate-authorities", directory.path() / "trusted.pem"});
    }
    command.insert(command.end(), scene.arguments.begin(), scene.arguments.end());
    command.insert(command.begin(), PELLIX_PROGRAM);
    return Support::runProcess(command, environment);
  }

  Support::TemporaryDirectory directory;
};

TEST_F(Doctor, FindsNothingWhenAllIsWell) {
  for (const bool tls : {false, true}) {
    const Scene none{.service = {.tls = tls}};
    Service service(account(none.service));
    service.setMisbehaviour("interaction", answer);
    service.start();
    const auto text = examine(service, none, {"doctor"});
    EXPECT_EQ(text.exitCode, 0) << text.output;
    EXPECT_THAT(text.output, Not(HasSubstr("problem")));
    const auto report = nlohmann::json::parse(examine(service, none, {"doctor", "--json"}).output);
    EXPECT_EQ(report["healthy"], true);
    for (const auto& check : report["checks"]) {
      EXPECT_EQ(check["status"], !tls && check["check"] == "tls" ? "skipped" : "ok") << check;
    }
    const auto query = service.record().queries.at(1);
    EXPECT_EQ(query.locale, "de");
    EXPECT_EQ(report["checks"].back()["found"], "\"" + query.locale + "\"");
    EXPECT_THAT(text.output + report.dump(), Not(HasSubstr(query.enquiry)));
    EXPECT_THAT(text.output + report.dump(), Not(HasSubstr("canary")));
  }
}

TEST_F(Doctor, FindsWhatIsWrongAndSaysWhatToDo) {
  const std::string url = "PELLIX_ACCOUNT_URL";
  const std::string token = "PELLIX_TOKEN";
  const std::string authorities = "--certificate-authorities";
  const AnswerService::Options tls{.tls = true};
  auto [expired, early, foreign] = std::array{tls, tls, tls};
  expired.certificateValidFrom = -2h;
  expired.certificateValidUntil = -1h;
  early.certificateValidFrom = 1h;
  foreign.certificateNames = "DNS:other.invalid";
  const std::vector<Ailment> ailments{
      {"resources", "no Endpo", "--resources", {.arguments = {"--resources", directory.path()}}},
      {"account-address", "no account address", url, {.variable = {url, ""}}},
      {"account-address", "user", "https://", {.variable = {url, "https://a:canary@localhost"}}},
      {"name-resolution", "unknown", "--account-url", {.variable = {url, "https://x.invalid"}}},
      {"connection", "refused", "service runs", {.variable = {url, "https://127.0.0.1:1"}}},
      {"tls", "has expired", "renewed", {.service = expired}},
      {"tls", "not valid before", "clock", {.service = early}},
      {"tls", "for another host: DNS:other.invalid", "Use a name", {.service = foreign}},
      {"tls", "self-signed", authorities, {.service = tls, .trustsCertificate = false}},
      {"tls",
       "can't be read",
       authorities,
       {.service = tls, .arguments = {authorities, "/none"}, .trustsCertificate = false}},
      {"token", "no token", token, {.variable = {token, ""}}},
      {"query",
       "not accepted: com.pellix.providers (401)",
       token,
       {.misbehaviour = {"vote", "none"}, .variable = {token, "canary-wrong"}}},
      {"query", "(403): Forbidden", token, {.misbehaviour = {"interaction", "status:403"}}},
      {"query", "(line 1, byte 0)", "--account-url", {.misbehaviour = {"interaction", "none"}}},
      {"settings", "500", "--account-url", {.misbehaviour = {"settings", "status:500"}}},
      {"feature", "disabled", "switched on", {.misbehaviour = {"settings", "disabled"}}},
      {"knowledge-base", "404", "set up", {.misbehaviour = {"knowledge-settings", "status:404"}}},
      {"query-locale", "UTF-8", "en-us", {.arguments = {"--locale=\xFF"}}},
  };
  for (const auto& ailment : ailments) {
    SCOPED_TRACE(ailment.check + " " + ailment.found);
    Service service(account(ailment.scene.service));
    service.setMisbehaviour(ailment.scene.misbehaviour.first, ailment.scene.misbehaviour.second);
    service.start();
    const auto outcome = examine(service, ailment.scene, {"doctor", "--json"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_THAT(outcome.errors, IsEmpty());
    const auto report = nlohmann::json::parse(outcome.output);
    EXPECT_EQ(report["healthy"], false);
    EXPECT_EQ(report["checks"].size(), 13U);
    for (const auto& check : report["checks"]) {
      const bool isTheOne = check["check"] == ailment.check;
      EXPECT_EQ(check["status"] == "problem", isTheOne) << check;
      if (!isTheOne) continue;
      EXPECT_THAT(std::string(check["found"]), HasSubstr(ailment.found));
      EXPECT_THAT(std::string(check["remedy"]), HasSubstr(ailment.remedy));
    }
    const auto text = examine(service, ailment.scene, {"doctor"});
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_THAT(text.output + outcome.output, Not(HasSubstr("canary")));
    EXPECT_TRUE(ailment.check != "feature" || service.record().queries.empty());
  }
}

}  // namespace
