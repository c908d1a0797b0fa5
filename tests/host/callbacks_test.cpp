// tests/host/callbacks_test.cpp - registrations, dispatch with the publisher as sender, removal.
#include "platform/callbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/control/control.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using CallbackTest = HostTest;

struct Call {
  // Kept as a copy of the text, so the record does not depend on how long the dispatcher's string
  // lives. The two pointers below are only compared, not followed.
  std::string event;
  void* sender;
  void* data;
  int id;
};

// Shared by the whole process, because PlainListener's method must not store anything in the
// object it is called on. The list is not emptied between cases, so each case that reads it clears
// it first.
std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}

// A class that is not a platform object, as a library's helper class is: its
// method must run without a call through a pointer of another class.
class PlainListener {
 public:
  void OnEvent(const char* event, void* sender, ZYNNotification* notification, void* data, int id) {
    EXPECT_STREQ(notification->GetNotificationName(), event);
    Calls().push_back(Call{event, sender, data, id});
  }
};

// A platform object as subscriber, whose method runs on the subscriber itself.
class ListeningWidget final : public Widget {
 public:
  void OnEvent(const char* /*event*/, void* sender, ZYNNotification* /*notification*/,
               void* /*data*/, int /*id*/) {
    // Writing to members, unlike PlainListener, is the point here: the values can only be found on
    // the subscriber if the method really ran on it.
    lastSender = sender;
    ++heard;
  }
  void* lastSender = nullptr;
  int heard = 0;

 private:
  // Private, so an instance cannot live on the stack or be deleted directly; it is made with new
  // and given up through Release.
  ~ListeningWidget() override = default;
};

TEST_F(CallbackTest, DispatchCallsTheMethodWithThePublisherAsSender) {
  Calls().clear();
  auto* publisher = new Widget;
  auto* subscriber = new Widget;
  int data = 0;
  const int first = AddCallback(publisher, subscriber, "CLOSED", &PlainListener::OnEvent, &data);
  const int second = AddCallback(publisher, subscriber, "CLOSED", &PlainListener::OnEvent, nullptr);
  EXPECT_NE(first, 0);
  EXPECT_NE(second, 0);
  EXPECT_NE(first, second);

  EXPECT_EQ(control::Publish(publisher, "OPENED"), 0);
  EXPECT_EQ(control::Publish(subscriber, "CLOSED"), 0);
  EXPECT_EQ(control::Publish(publisher, "CLOSED"), 2);
  EXPECT_EQ(control::Publish(nullptr, "CLOSED"), 0);  // no publisher, no notification: no call
  EXPECT_EQ(control::Publish(publisher, nullptr), 0);
  ASSERT_EQ(Calls().size(), 2U);
  EXPECT_EQ(Calls()[0].sender, static_cast<void*>(static_cast<ZYNBaseUnknown*>(publisher)));
  EXPECT_EQ(Calls()[0].data, &data);
  EXPECT_EQ(Calls()[0].id, first);
  EXPECT_EQ(Calls()[1].id, second);
  EXPECT_EQ(Calls()[0].event, "CLOSED");

  RemoveCallback(publisher, subscriber, first);
  RemoveCallback(publisher, subscriber, second);
  EXPECT_EQ(control::CallbackCount(), 0U);
  publisher->Release();
  subscriber->Release();
}

// A reset forgets every registration: nothing published afterwards reaches
// a method registered before.
TEST_F(CallbackTest, ResetForgetsEveryRegistration) {
  Calls().clear();
  auto* publisher = new Widget;
  auto* subscriber = new Widget;
  ASSERT_NE(AddCallback(publisher, subscriber, "CLOSED", &PlainListener::OnEvent, nullptr), 0);
  EXPECT_EQ(control::CallbackCount(), 1U);
  control::Reset();
  EXPECT_EQ(control::CallbackCount(), 0U);
  EXPECT_EQ(control::Publish(publisher, "CLOSED"), 0);
  EXPECT_TRUE(Calls().empty());
  subscriber->Release();
  publisher->Release();
}

TEST_F(CallbackTest, MethodOfAPlatformSubscriberRunsOnTheSubscriber) {
  auto* publisher = new Widget;
  auto* subscriber = new ListeningWidget;
  // Here the method belongs to the subscriber's own class, so its effects can be read from the
  // subscriber after the dispatch.
  const int id = AddCallback(publisher, subscriber, "E", &ListeningWidget::OnEvent, nullptr);
  EXPECT_EQ(control::Publish(publisher, "E"), 1);
  EXPECT_EQ(subscriber->heard, 1);
  EXPECT_EQ(subscriber->lastSender, static_cast<void*>(static_cast<ZYNBaseUnknown*>(publisher)));
  RemoveCallback(publisher, subscriber, id);
  publisher->Release();
  subscriber->Release();
}

TEST_F(CallbackTest, RemovalFindsTheRegistrationByIdentifierAndPublisher) {
  Calls().clear();
  auto* publisher = new Widget;
  auto* other = new Widget;
  // A null subscriber is allowed, unlike a null publisher or event name.
  const int id = AddCallback(publisher, nullptr, "E", &PlainListener::OnEvent, nullptr);
  RemoveCallback(other, nullptr, id);  // another publisher: not this registration
  RemoveCallback(publisher, nullptr, id + 1000);
  EXPECT_EQ(control::CallbackCount(), 1U);
  RemoveCallback(publisher, other, id);  // the subscriber is not needed to find it
  EXPECT_EQ(control::CallbackCount(), 0U);
  EXPECT_EQ(control::Publish(publisher, "E"), 0);
  // The count is three although only the last call removed something: calls that find no
  // registration are recorded too.
  EXPECT_EQ(control::JournalCount("RemoveCallback"), 3U);
  publisher->Release();
  other->Release();
}

TEST_F(CallbackTest, RegistrationRefusedForNullArgumentsOrByInjection) {
  auto* publisher = new Widget;
  EXPECT_EQ(AddCallback(nullptr, nullptr, "E", &PlainListener::OnEvent, nullptr), 0);
  EXPECT_EQ(AddCallback(publisher, nullptr, nullptr, &PlainListener::OnEvent, nullptr), 0);
  // An identifier of 0 stands for a refused registration, so injecting 0 imitates a refusal when
  // the arguments are good.
  control::InjectResult("AddCallback", 0, 1);
  EXPECT_EQ(AddCallback(publisher, nullptr, "E", &PlainListener::OnEvent, nullptr), 0);
  EXPECT_EQ(control::CallbackCount(), 0U);
  const int id = AddCallback(publisher, nullptr, "E", &PlainListener::OnEvent, nullptr);
  EXPECT_NE(id, 0);  // the injection was for one call only
  RemoveCallback(publisher, nullptr, id);
  publisher->Release();
}

// A method that removes its own registration during dispatch.
int selfRemovingCalls = 0;
class SelfRemover {
 public:
  void OnEvent(const char* /*event*/, void* sender, ZYNNotification* /*n*/, void* /*data*/,
               int id) {
    ++selfRemovingCalls;
    // The sender was passed as the address of a ZYNBaseUnknown, so casting back to that type is
    // valid. The identifier given to the method is what lets it remove exactly its own
    // registration.
    RemoveCallback(static_cast<ZYNBaseUnknown*>(sender), nullptr, id);
  }
};

TEST_F(CallbackTest, MethodMayRemoveItsOwnRegistrationWhileItRuns) {
  // The counter is global and is reset so that running the case again in one process still ends at
  // 1.
  selfRemovingCalls = 0;
  auto* publisher = new Widget;
  AddCallback(publisher, nullptr, "E", &SelfRemover::OnEvent, nullptr);
  // The call still counts as 1 although its registration disappears while it runs. The second
  // publish finds nothing, and the counter stays at 1.
  EXPECT_EQ(control::Publish(publisher, "E"), 1);
  EXPECT_EQ(control::Publish(publisher, "E"), 0);
  EXPECT_EQ(selfRemovingCalls, 1);
  publisher->Release();
}

}  // namespace
}  // namespace zyntest
