#include "EndToEnd/Easy.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>

namespace Benchmarks {
namespace {

std::size_t receive(char* data, std::size_t size, std::size_t count, void* to) {
  static_cast<std::string*>(to)->append(data, size * count);
  return size * count;
}

}  // namespace

Easy::Easy(const Server& server) {
  const auto set = [this](CURLoption option, auto value) {
    curl_easy_setopt(handle_, option, value);
  };
  for (const char* line :
       {"Authorization: Bearer 0123456789abcdef0123456789abcdef", "Accept: application/json",
        "Content-Type: application/json; charset=utf-8", "X-Quorvel-Client: Pellix",
        "X-Quorvel-Client-Version: 1.0.0", "Expect:"}) {
    headers_ = curl_slist_append(headers_, line);
  }
  set(CURLOPT_URL, (server.address + "/answers/v1/interactions").c_str());
  set(CURLOPT_HTTPHEADER, headers_);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_TIMEOUT_MS, 30'000L);
  set(CURLOPT_CAINFO, server.certificate.c_str());
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  set(CURLOPT_PIPEWAIT, server.address.starts_with("https:") ? 1L : 0L);
  set(CURLOPT_PROXY, "");
  set(CURLOPT_WRITEFUNCTION, receive);
  set(CURLOPT_WRITEDATA, &received_);
  set(CURLOPT_PRIVATE, this);
}

Easy::~Easy() {
  curl_easy_cleanup(handle_);
  curl_slist_free_all(headers_);
}

void Easy::start(const std::string& body) {
  received_.clear();
  curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  begin_ = Clock::now();
}

double Easy::finish(CURLcode result) const {
  long status = 0;
  curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
  if (result != CURLE_OK || status != 200) {
    std::fprintf(stderr, "The server does not answer: %s, %ld\n", curl_easy_strerror(result),
                 status);
    std::exit(1);
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - begin_).count();
}

std::string makeQuestionBody() {
  return nlohmann::ordered_json{{"via_id", 65},
                                {"deflection_channel_id", 65},
                                {"interaction_reference", "A81BC81B-DEAD-4E5D-ABFF-90865D1E13B1"},
                                {"interaction_reference_type", 4},
                                {"enquiry", "I forgot my password. How do I get back in?"},
                                {"locale", "en-us"},
                                {"labels", nlohmann::ordered_json::array()}}
      .dump();
}

}  // namespace Benchmarks
