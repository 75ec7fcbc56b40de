#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace Benchmarks {

/// What all clients send, whatever each puts it together with.
namespace Query {

inline constexpr char path[] = "/answers/v1/interactions";
inline constexpr char contentType[] = "application/json; charset=utf-8";

/// Besides the content's type.
inline constexpr std::pair<const char*, const char*> headers[] = {
    {"Authorization", "Bearer 0123456789abcdef0123456789abcdef"},
    {"Accept", "application/json"},
    {"X-Quorvel-Client", "Pellix"},
    {"X-Quorvel-Client-Version", "1.0.0"},
};

inline constexpr int viaId = 65;
inline constexpr int channelId = 65;
inline constexpr char reference[] = "A81BC81B-DEAD-4E5D-ABFF-90865D1E13B1";
inline constexpr int referenceType = 4;
inline constexpr char enquiry[] = "I forgot my password. How do I get back in?";
inline constexpr char locale[] = "en-us";

/// The body, by nlohmann.
[[nodiscard]] std::string makeBodyWithNlohmann();

}  // namespace Query

/// Ends the program, whose figures would mean nothing.
[[noreturn]] inline void giveUp(const std::string& reason) {
  std::fprintf(stderr, "The server does not answer: %s\n", reason.c_str());
  std::_Exit(1);
}

}  // namespace Benchmarks
