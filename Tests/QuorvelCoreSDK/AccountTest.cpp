#include "Client.h"

#include <QuorvelCoreSDKTesting/ScriptedTransport.h>
#include <gmock/gmock.h>

namespace QuorvelCoreSDK {
namespace {

TEST(AccountTest, SaysWhichAddressesItServes) {
  using enum CoreErrorCode;
  struct Case {
    std::string address;
    std::string kept;
    CoreErrorCode fault{};
    std::string reason;
  };
  const Case cases[] = {
      {"https://account.example", "https://account.example"},
      {"https://account.example:8443/base//", "https://account.example:8443/base"},
      {"HTTPS://account.example/", "HTTPS://account.example"},
      {"http://localhost:8080/", "http://localhost:8080"},
      {"http://LocalHost", "http://LocalHost"},
      {"http://127.0.0.1:1", "http://127.0.0.1:1"},
      {"http://127.8.9.10", "http://127.8.9.10"},
      {"http://[::1]:8080", "http://[::1]:8080"},
      {"http://account.example", "", insecureUrl},
      {"http://127.0.0.1.account.example", "", insecureUrl},
      {"http://localhost.account.example", "", insecureUrl},
      {"http://128.0.0.1", "", insecureUrl},
      {"http://[::2]", "", insecureUrl},
      {"ftp://localhost", "", insecureUrl},
      {"https://user@account.example", "", invalidAccountUrl, "user"},
      {"https://user:pass@account.example", "", invalidAccountUrl, "user"},
      {"https://account.example?a=b", "", invalidAccountUrl, "query"},
      {"https://account.example/?", "", invalidAccountUrl, "query"},
      {"https://account.example#part", "", invalidAccountUrl, "fragment"},
      {"//account.example", "", invalidAccountUrl, "scheme"},
      {"account.example/base", "", invalidAccountUrl, "scheme"},
      {"https:///base", "", invalidAccountUrl, "host"},
      {"https:", "", invalidAccountUrl, "host"},
      {"///", "", invalidAccountUrl, "URLs"},
      {"", "", invalidAccountUrl, "URLs"},
      {"https://account example", "", invalidAccountUrl, "blank"},
      {"https://account.example:65536", "", invalidAccountUrl, "65535"},
      {std::string("https://account.example\0", 24), "", invalidAccountUrl, "control"},
      {"https://account.example\r\nX: y", "", invalidAccountUrl, "control"},
      {"https://b\u00fccher.example", "", invalidAccountUrl, "xn--"},
      {"https://account.example/%4", "", invalidAccountUrl, "percent"},
      {"https://account.example/%4g", "", invalidAccountUrl, "percent"},
      {"https://ho%00st", "", invalidAccountUrl, "percent"},
      {"https://[v1.x]", "", invalidAccountUrl, "unknown"},
  };
  for (const auto& [address, kept, fault, reason] : cases) {
    SCOPED_TRACE(address);
    const auto earlier = Quorvel::instance();
    const auto quorvel = Quorvel::initialize({address, "application", "client"});
    ASSERT_EQ(quorvel.has_value(), fault == CoreErrorCode{});
    if (!quorvel) {
      EXPECT_EQ(quorvel.error().code(), std::to_underlying(fault));
      EXPECT_THAT(quorvel.error().description(), testing::HasSubstr(reason));
      EXPECT_EQ(Quorvel::instance(), earlier);
      continue;
    }
    EXPECT_EQ(Quorvel::instance(), *quorvel);
    EXPECT_EQ((*quorvel)->accountDetails().accountUrl(), kept);
    EXPECT_EQ((*quorvel)->accountDetails().applicationId(), "application");
    EXPECT_EQ((*quorvel)->accountDetails().clientId(), "client");
  }
}

TEST(AccountTest, SendsItsTokenToItsOwnOriginHoweverThatIsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://account.example", "https://ACCOUNT.example:443/x"},
      {"https://account.example:443/base", "https://account.example/x"},
      {"http://127.0.0.1:80", "http://127.0.0.1/x"},
      {"https://account.example:8443", "HTTPS://account.example:08443/x"},
  };
  for (const auto& [account, url] : cases) {
    const auto transport = std::make_shared<Testing::ScriptedTransport>();
    const Client client(account, {.transport = transport});
    auto parameters = client.parameters();
    parameters.urlComponent = PellixPlatform::URL::parse(url).value();
    const auto outcome = Client::begin(parameters);
    EXPECT_EQ(transport->requests(url).size(), 1U) << url;

    // Without a token, a request may go anywhere.
    parameters.urlComponent = PellixPlatform::URL::parse("https://other.example/x").value();
    parameters.requiresAuth = false;
    const auto other = Client::begin(parameters);
    EXPECT_EQ(transport->requests("https://other.example/x").size(), 1U);
    transport->drop();
  }
}

TEST(AccountTest, SendsNothingThatCannotStandInARequest) {
  using enum CoreErrorCode;
  struct Case {
    std::optional<std::string> token;
    std::map<std::string, std::string> headers;
    std::string url;
    CoreErrorCode code;
  };
  const std::string good = "https://account.example/x";
  const Case cases[] = {
      {std::nullopt, {}, good, missingToken},
      {"", {}, good, missingToken},
      {"s3cret\r\nX-Other: y", {}, good, invalidHeader},
      {"s3cret\n", {}, good, invalidHeader},
      {std::string("s3cret\0", 7), {}, good, invalidHeader},
      {"s3cret", {{"X-More", "a\r\nX-Other: y"}}, good, invalidHeader},
      {"s3cret", {{"X-More\r\nX-Other", "y"}}, good, invalidHeader},
      {"s3cret", {{"X-More:", "y"}}, good, invalidHeader},
      {"s3cret", {{"", "y"}}, good, invalidHeader},
      {"s3cret", {}, "http://account.example/x", insecureUrl},
      {"s3cret", {}, "file:///etc/hostname", insecureUrl},
      {"s3cret", {}, "/x", insecureUrl},
      {"s3cret", {}, "https://other.example/x", foreignOrigin},
      {"s3cret", {}, "https://account.example.other/x", foreignOrigin},
      {"s3cret", {}, "https://account.example:444/x", foreignOrigin},
      {"s3cret", {}, "http://127.0.0.1/x", foreignOrigin},
      {"s3cret", {}, "https://account.example@other.example/x", foreignOrigin},
  };
  for (const auto& [token, headers, url, code] : cases) {
    const auto transport = std::make_shared<Testing::ScriptedTransport>();
    const Client client("https://account.example",
                        {.token = [&token] { return token; }, .transport = transport});
    auto parameters = client.parameters();
    parameters.urlComponent = PellixPlatform::URL::parse(url).value();
    parameters.clientHeaders = makeClientHeaders("Tester", "1.2.3", headers);
    auto outcome = Client::begin(std::move(parameters));
    EXPECT_EQ(outcome.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "answered within the call";
    EXPECT_FALSE(client.quorvel->waitUntilIdle(std::chrono::milliseconds(0)));
    transport->run();
    EXPECT_TRUE(client.quorvel->waitUntilIdle(std::chrono::milliseconds(0)));
    const auto ended = valueOf(std::move(outcome));
    EXPECT_EQ(ended.code(), code) << ended.text();
    EXPECT_THAT(ended.text(), testing::Not(testing::HasSubstr("s3cret")));
    EXPECT_TRUE(transport->requests().empty());
  }
}

TEST(AccountTest, AnswersOnAQueueWithoutAnInstance) {
  ProviderService::Parameters parameters{
      .environment = {"https://account.example", "a", "c"},
      .urlComponent = PellixPlatform::URL::parse("https://account.example/x").value(),
      .clientHeaders = makeClientHeaders("Tester", "1.2.3")};
  for (PellixPlatform::DispatchQueue own;
       auto* queue : {&own, &PellixPlatform::DispatchQueue::main()}) {
    parameters.dispatchQueue = queue == &own ? queue : nullptr;
    auto outcome = Client::begin(parameters);
    queue->runPending();
    EXPECT_EQ(valueOf(std::move(outcome)).code(), CoreErrorCode::notInitialized);
  }
}

}  // namespace
}  // namespace QuorvelCoreSDK
