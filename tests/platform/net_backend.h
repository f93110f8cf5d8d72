#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/main_thread_queue.h"
#include "platform/net/backend_client.h"

namespace vantrel::testing {

// A backend client as the game has one, its completions drained here as the loop drains them.
struct NetClient {
  MainThreadQueue queue;
  std::shared_ptr<BackendClient> client;

  NetClient(const std::string& url, const std::filesystem::path& session_file = {},
            const std::string& backend_id = "test") {
    BackendClient::Options options;
    options.base_url = url;
    options.backend_id = backend_id;
    options.session_file = session_file;
    client = BackendClient::Create(queue, options);
  }
  ~NetClient() { client->Shutdown(); }

  // Drains the queue until the condition holds; false after 10 s.
  bool Until(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      queue.Drain();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }

  BackendClient::SignInResult SignIn() {
    std::optional<BackendClient::SignInResult> result;
    client->SignInAnonymously(5, [&](BackendClient::SignInResult r) { result = r; });
    EXPECT_TRUE(Until([&] { return result.has_value(); }));
    return result.value_or(BackendClient::SignInResult{});
  }

  // Runs an asynchronous call whose completion takes one T and returns it.
  template <class T, class Call>
  T Await(Call call) {
    std::optional<T> out;
    call([&](T r) { out = std::move(r); });
    EXPECT_TRUE(Until([&] { return out.has_value(); }));
    return out.value_or(T{});
  }
};

}  // namespace vantrel::testing
