#include "Client.h"
#include "Support/Process.h"
#include "Support/Recorder.h"
#include "Support/Rows.h"
#include "Support/TemporaryDirectory.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sched.h>
#include <sys/mount.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <stdexcept>

namespace QuorvelCoreSDK {
namespace {

using Support::httpReply;
using Support::LoopbackIdentity;
using Support::LoopbackServer;
using Support::makeIdentity;
using testing::HasSubstr;
using testing::Not;

class SecurityTest : public testing::Test {
 protected:
  SecurityTest() { directory_.write("trusted.pem", authority_.certificate); }

  const Support::TemporaryDirectory directory_;
  const std::filesystem::path trusted_ = directory_.path() / "trusted.pem";
  const LoopbackIdentity authority_ = makeIdentity({.names = "DNS:authority.invalid"});
  Support::LogRecorder log_;
};

TEST_F(SecurityTest, TrustsWhomItShould) {
  using enum CoreErrorCode;
  struct Case {
    LoopbackIdentity identity;
    std::string host;
    CoreErrorCode code;
    std::string cause;
  };
  const auto issued = [this](std::string names, bool isExpired = false) {
    return makeIdentity({.names = std::move(names), .isExpired = isExpired, .issuer = &authority_});
  };
  const auto stranger = makeIdentity({.names = "DNS:authority.invalid"});
  const std::string here = "DNS:localhost,IP:127.0.0.1";
  const Case cases[] = {
      {issued(here), "127.0.0.1", CoreErrorCode{}, ""},
      {issued(here), "localhost", CoreErrorCode{}, ""},
      {issued("IP:0.0.0.0"), "0.0.0.0", CoreErrorCode{}, ""},  // its peer is 127.0.0.1
      {makeIdentity({}), "localhost", untrustedCertificate, "self-signed"},
      {makeIdentity({.issuer = &stranger}), "localhost", untrustedCertificate, "issuer"},
      {issued(here, true), "localhost", untrustedCertificate, "expired"},
      {issued("DNS:other.invalid"), "localhost", untrustedCertificate,
       "does not match|no alternative"},
      {issued("DNS:localhost"), "127.0.0.1", untrustedCertificate, "does not match|no alternative"},
      {issued("email:a@other.invalid"), "127.0.0.1", untrustedCertificate,
       "name does not match the host's"},
  };
  for (const auto& [identity, host, code, cause] : cases) {
    SCOPED_TRACE(host + " " + cause);
    const LoopbackServer server(replying(httpReply("200 OK", "{}")), {.identity = identity});
    const Client client(server.origin(host), {.network = {.certificateAuthorities = trusted_}});
    const auto outcome = client.perform();
    EXPECT_EQ(outcome.code(), code) << outcome.text();
    EXPECT_EQ(outcome.status(), code == CoreErrorCode{} ? 200 : 0);
    EXPECT_EQ(server.requests().size(), code == CoreErrorCode{} ? 1U : 0U);
    EXPECT_THAT(outcome.text(), testing::ContainsRegex(cause));
  }
}

TEST_F(SecurityTest, SendsOnceWhatGoesOutBitByBit) {
  const LoopbackServer server(
      [](const auto& request) {
        if (request.body.empty()) return Support::LoopbackReply{httpReply("200 OK")};
        return Support::LoopbackReply{"", Support::LoopbackReply::Then::reset};
      },
      {.identity = makeIdentity({.issuer = &authority_}), .isNarrow = true});
  const Client client(server.origin(), {.network = {.certificateAuthorities = trusted_}});
  EXPECT_EQ(client.perform().status(), 200);
  auto parameters = client.parameters();
  parameters.httpMethod = HttpMethod::post;
  parameters.body = std::string(60'000, ' ');  // together with its head, more than is taken at once
  EXPECT_EQ(valueOf(Client::begin(std::move(parameters))).code(), CoreErrorCode::connectionLost);
  EXPECT_EQ(server.requests().size(), 2U);
}

TEST_F(SecurityTest, ResumesTheSessionsOfEarlierConnections) {
  for (const bool isOlder : {false, true}) {
    std::atomic<int> arrived = 0;
    std::promise<void> isHeld;
    std::promise<void> mayEnd;
    const LoopbackServer server(
        [&](const auto&) {
          if (++arrived == 2) {
            isHeld.set_value();
            mayEnd.get_future().wait();
          }
          return Support::LoopbackReply{httpReply("200 OK")};
        },
        {.identity = makeIdentity({.issuer = &authority_}), .isOlder = isOlder});
    const Client client(server.origin(), {.network = {.certificateAuthorities = trusted_}});
    EXPECT_EQ(client.perform().status(), 200);
    auto held =
        Client::begin(client.parameters());  // with the connection and the handle of the first
    isHeld.get_future().wait();
    EXPECT_EQ(client.perform().status(), 200);
    EXPECT_EQ(server.resumptions(), 1U) << isOlder;
    mayEnd.set_value();
    EXPECT_EQ(valueOf(std::move(held)).status(), 200);
  }
}

TEST_F(SecurityTest, SaysThatTheTrustedCertificatesCannotBeRead) {
  const LoopbackServer server(replying(httpReply("200 OK")), {.identity = makeIdentity({})});
  directory_.write("garbage", "no certificate");
  for (const char* name : {"absent", "garbage"}) {
    const auto file = directory_.path() / name;
    const auto outcome =
        Client(server.origin(), {.network = {.certificateAuthorities = file}}).perform();
    EXPECT_EQ(outcome.code(), CoreErrorCode::unreadableCertificateStore) << outcome.text();
    EXPECT_THAT(outcome.text(), HasSubstr(file.string()));
  }
  EXPECT_TRUE(server.requests().empty());
}

/// Has the transports' thread see a folder in the place of another one, which takes the rights of
/// root. That thread is the only one that does.
class ReplacedFolder {
 public:
  ReplacedFolder(const std::filesystem::path& folder, const char* replaced)
      : isThere_(onTheThread([&] {
          return unshare(CLONE_NEWNS) == 0 &&
                 mount("", "/", "", MS_REC | MS_PRIVATE, nullptr) == 0 &&
                 mount(folder.c_str(), replaced, "", MS_BIND, nullptr) == 0;
        })) {}
  ReplacedFolder(const ReplacedFolder&) = delete;
  ReplacedFolder& operator=(const ReplacedFolder&) = delete;
  ~ReplacedFolder() {
    onTheThread([this] { return setns(before_, CLONE_NEWNS) == 0; });
    ::close(before_);
  }
  [[nodiscard]] bool isThere() const { return isThere_; }

 private:
  bool onTheThread(const std::function<bool()>& body) const {
    std::promise<bool> done;
    transport_->post([&] { done.set_value(body()); });
    return valueOf(done.get_future());
  }

  const std::shared_ptr<Transport> transport_ = makeTransport().value();
  const int before_ = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
  const bool isThere_;
};

TEST_F(SecurityTest, TrustsTheSystemsFolderBesideItsFile) {
  const auto* const system = curl_version_info(CURLVERSION_NOW);
  if (!system->cainfo || !system->capath) GTEST_SKIP() << "it has but one of them";
  const auto stranger = makeIdentity({.names = "DNS:stranger.invalid"});
  const auto name = std::filesystem::path(system->cainfo).filename();
  directory_.write(name.string(), stranger.certificate);
  ASSERT_EQ(Support::runProcess({"openssl", "rehash", directory_.path()}).exitCode, 0);
  const ReplacedFolder certificates(directory_.path(), system->capath);
  if (!certificates.isThere()) GTEST_SKIP() << "no folder can take its place here";
  const LoopbackServer server(replying(httpReply("200 OK")),
                              {.identity = makeIdentity({.issuer = &authority_})});
  EXPECT_EQ(Client(server.origin()).perform().status(), 200);

  const NetworkConfiguration own{.proxy = server.origin(),
                                 .certificateAuthorities = directory_.path() / name};
  for (const auto& address : {server.origin(), std::string("https://account.invalid")}) {
    EXPECT_EQ(Client(address, {.network = own}).perform().code(),
              CoreErrorCode::untrustedCertificate)
        << "a file of the host's takes the place of both";
  }
}

TEST_F(SecurityTest, TakesNoReplyForWholeThatSomebodyMayHaveCut) {
  const std::pair<std::string, int> fieldsAndStatus[] = {
      {"", 0},
      {"Transfer-Encoding: identity\r\nContent-Length: 9\r\n", 0},
      {"Transfer-Encoding: Chunked\r\n", 200},
  };
  for (const auto& [fields, status] : fieldsAndStatus) {
    const LoopbackServer server(replying("HTTP/1.1 200 OK\r\n" + fields + "\r\n1\r\n!\r\n0\r\n\r\n",
                                         Support::LoopbackReply::Then::close),
                                {.identity = makeIdentity({.issuer = &authority_})});
    const Client client(server.origin(), {.network = {.certificateAuthorities = trusted_}});
    const auto outcome = client.perform();
    EXPECT_EQ(outcome.status(), status) << fields;
    EXPECT_EQ(outcome.code(), status == 0 ? CoreErrorCode::connectionLost : CoreErrorCode{});
  }
}

TEST_F(SecurityTest, ReadsTheSystemsCertificatesOnceForManyConnections) {
  const auto readBytes = [] {
    std::ifstream figures("/proc/self/io");
    std::string name;
    std::size_t bytes = 0;
    figures >> name >> bytes;
    return name == "rchar:" ? bytes : throw std::runtime_error(name);
  };
  const LoopbackServer server(replying(httpReply("200 OK")), {.identity = makeIdentity({})});
  const Client client(server.origin());
  const auto outcome = client.perform();
  if (outcome.code() == CoreErrorCode::unreadableCertificateStore) GTEST_SKIP() << outcome.text();
  const auto before = readBytes();
  EXPECT_EQ(client.perform().code(), CoreErrorCode::untrustedCertificate);
  EXPECT_LT(readBytes() - before, 20'000U);
}

TEST_F(SecurityTest, UsesTheProxyOfTheConfigurationElseOfTheEnvironment) {
  const LoopbackServer server(replying(httpReply("200 OK", "direct")));
  const LoopbackServer proxy(replying(httpReply("300 Multiple Choices")));
  const LoopbackServer passing(
      replying("HTTP/1.1 299 Passing\r\n\r\n", Support::LoopbackReply::Then::close));
  const LoopbackServer secure(replying(httpReply("300 Multiple Choices")),
                              {.identity = makeIdentity({.issuer = &authority_})});
  const LoopbackServer asking(replying(httpReply("407 Proxy Authentication Required", "",
                                                 "Proxy-Authenticate: Basic realm=\"x\"\r\n")));
  const auto flood = [](std::size_t size) {
    return replying(
        "HTTP/1.1 407 No\r\nContent-Length: 9999999999\r\n\r\n" + std::string(size, ' '),
        Support::LoopbackReply::Then::repeat);
  };
  const LoopbackServer flooding(flood(1 << 20));
  const LoopbackServer dripping(flood(100), {.identity = makeIdentity({.issuer = &authority_})});
  const LoopbackServer closed(nullptr, {.isDeaf = true});
  const auto port = [](const LoopbackServer& of) { return std::to_string(of.port()); };
  const Support::Values values{{"{port}", port(server)},
                               {"{server}", "127.0.0.1:" + port(server)},
                               {"{proxy}", "127.0.0.1:" + port(proxy)},
                               {"{passing}", "127.0.0.1:" + port(passing)},
                               {"{secure}", "127.0.0.1:" + port(secure)},
                               {"{asking}", "127.0.0.1:" + port(asking)},
                               {"{flooding}", "127.0.0.1:" + port(flooding)},
                               {"{dripping}", "127.0.0.1:" + port(dripping)},
                               {"{closed}", "127.0.0.1:" + port(closed)},
                               {"{closed port}", port(closed)}};
  for (const auto& row : Support::rowsOf("QuorvelCoreSDK/Data/Proxies.txt", values)) {
    SCOPED_TRACE(testing::PrintToString(row));
    auto value = row.begin();
    for (const char* name :
         {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      *value == "-" ? unsetenv(name) : setenv(name, value->c_str(), 1);
      ++value;
    }
    const Configuration configuration{
        .network = {.proxy = row[6], .certificateAuthorities = trusted_}};
    const auto made = Quorvel::initialize({row[7], "a", "c"}, configuration);
    const auto outcome =
        made ? Client(row[7], configuration).perform() : Outcome{.error = made.error()};
    EXPECT_EQ(std::to_string(std::to_underlying(outcome.code())), row[8]) << outcome.text();
    EXPECT_THAT(outcome.data.value_or("") + outcome.text(), HasSubstr(row[9]));
    EXPECT_THAT(outcome.text(), Not(HasSubstr(secret)));
  }
  setenv("https_proxy", "gopher://proxy.invalid", 1);
  EXPECT_TRUE(Quorvel::initialize({"https://account.invalid", "a", "c"},
                                  {.network = {.ignoreProxyEnvironment = true}}));
  unsetenv("https_proxy");
  for (const auto& request : proxy.requests()) {
    EXPECT_THAT(request.head, Not(HasSubstr("Bearer"))) << "the proxy has seen the token";
  }
  for (const auto& line : log_.lines()) EXPECT_THAT(line, Not(HasSubstr(secret)));
}

TEST_F(SecurityTest, AsksThroughAProxyThatSeesNothingOfTheRequest) {
  const LoopbackServer proxy(
      [](const Support::LoopbackRequest& request) {
        if (!request.head.starts_with("CONNECT")) {
          return Support::LoopbackReply{httpReply("404 Not Found", "through", "X-Own: 1\r\n")};
        }
        return Support::LoopbackReply{"HTTP/1.1 200 Connection established\r\nX-Proxy: 1\r\n\r\n"};
      },
      {.identity = makeIdentity({.names = "DNS:account.invalid", .issuer = &authority_}),
       .isProxy = true});
  const auto address = "http://user:pa%40ss@127.0.0.1:" + std::to_string(proxy.port());
  const Client client("https://account.invalid",
                      {.network = {.proxy = address, .certificateAuthorities = trusted_}});
  for (const auto method : {HttpMethod::get, HttpMethod::post}) {
    auto parameters = client.parameters();
    parameters.httpMethod = method;
    const auto outcome = valueOf(Client::begin(std::move(parameters)));
    ASSERT_EQ(outcome.status(), 404) << outcome.text();
    EXPECT_EQ(outcome.data, "through");
    EXPECT_EQ(outcome.response->valueForHeaderField("X-Own"), "1");
    EXPECT_FALSE(outcome.response->valueForHeaderField("X-Proxy"));
  }
  auto small = client.parameters();
  small.maxResponseBytes = 1;
  EXPECT_EQ(valueOf(Client::begin(std::move(small))).code(), CoreErrorCode::replyTooLarge);
  const auto requests = proxy.requests();
  ASSERT_EQ(requests.size(), 4U) << "all go through one tunnel";
  EXPECT_THAT(requests[0].head, testing::StartsWith("CONNECT account.invalid:443 "));
  EXPECT_THAT(requests[0].head, HasSubstr("\r\nProxy-Authorization: Basic dXNlcjpwYUBzcw==\r\n"));
  EXPECT_THAT(requests[0].head, Not(HasSubstr("Bearer")));
  EXPECT_THAT(requests[0].head, Not(HasSubstr("X-Quorvel")));
  EXPECT_THAT(requests[2].head, HasSubstr(secret));
  EXPECT_THAT(requests[2].head, Not(HasSubstr("Proxy-")));
}

}  // namespace
}  // namespace QuorvelCoreSDK
