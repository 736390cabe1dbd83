#pragma once

// A client bound as the administrator to the test controller through a
// loopback relay, whose connection a test can lose for good (the relay goes,
// so reconnecting is refused too) and bring back on the same port, or cut
// before the answer to a request.

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>

#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/testdc_env.h"

namespace quarn::test {

template <typename Client>
class DroppableConnection {
 public:
  explicit DroppableConnection(const TestDc& dc) : dc_(dc) {
    Restore();
    TestDc viaRelay = dc;
    viaRelay.host = "127.0.0.1";
    viaRelay.port = std::stoi(port_);
    client_ = ConnectAs<Client>(viaRelay, dc.adminDn, dc.password);
  }

  Client* client() const { return client_.get(); }

  // The controller can no longer be reached: the open connection is cut and
  // nothing listens on the relay's port.
  void Drop() { relay_.reset(); }
  // The controller does the next request but its answer is lost: the
  // connection is cut before it (see TcpRelay::CutBeforeAnswerTo).
  void CutBeforeAnswerToOperation(int tag) { relay_->CutBeforeAnswerToOperation(tag); }
  // As above, before the answer to the `request`-th request from now.
  void CutBeforeAnswerTo(int request) { relay_->CutBeforeAnswerTo(request); }
  // The relay listens again where the client reconnects.
  void Restore() {
    relay_ = std::make_unique<TcpRelay>(dc_.host, std::to_string(dc_.port), std::nullopt, "127.0.0.1",
                                        port_.empty() ? 0 : std::stoi(port_));
    port_ = relay_->Port();
  }

 private:
  TestDc dc_;
  std::string port_;
  std::unique_ptr<TcpRelay> relay_;
  std::unique_ptr<Client> client_;
};

// Whether a box told the user that the connection is lost: the title of LDAP
// errors, and the reason naming the relay that is gone.
inline ::testing::AssertionResult SaysConnectionLost(const std::string& title, const std::string& text) {
  if (title == "LDAP Error" && text.find("cannot connect to 127.0.0.1") != std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "a box \"" << title << "\": " << text;
}

inline ::testing::AssertionResult SaysConnectionLost(const QString& title, const QString& text) {
  return SaysConnectionLost(title.toStdString(), text.toStdString());
}

template <typename Box>
::testing::AssertionResult SaysConnectionLost(const Box& box) {
  return SaysConnectionLost(box.title, box.text);
}

}  // namespace quarn::test
