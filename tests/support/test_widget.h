// tests/support/test_widget.h - small host objects for tests of the object model.
//
// A Widget is a component implementation offering IID_TestWidget; a Gadget is
// an extension offering IID_TestGadget once bound to a Widget. Both count
// their constructions and destructions, so tests can see what was built.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_TEST_WIDGET_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_TEST_WIDGET_H

#include <atomic>

#include "host/control/control.h"
#include "platform/base_unknown.h"

namespace zyntest {

inline constexpr IID IID_TestWidget = {0x7e57'0001U, 0x1111U, 0x2222U, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr IID IID_TestGadget = {0x7e57'0002U, 0x1111U, 0x2222U, {1, 2, 3, 4, 5, 6, 7, 9}};

struct Counters {
  static inline std::atomic<int> constructed{0};
  static inline std::atomic<int> destroyed{0};
};

class TestWidgetItf : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_TestWidget; }
  virtual int Value() const = 0;
};

class TestGadgetItf : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_TestGadget; }
  virtual int Twice() const = 0;
};

inline const ZYNMetaClass kWidgetMeta("TestWidget", ZYNBaseUnknown::MetaObject());
inline const ZYNMetaClass kSpecialWidgetMeta("TestSpecialWidget", &kWidgetMeta);

class Widget : public TestWidgetItf {
 public:
  explicit Widget(int value = 7) : value_(value) {
    ++Counters::constructed;
    zynhost::control::ExposeInterface(this, IID_TestWidget, static_cast<TestWidgetItf*>(this));
  }
  int Value() const override { return value_; }
  const ZYNMetaClass* GetMetaObject() const override { return &kWidgetMeta; }

 protected:
  ~Widget() override { ++Counters::destroyed; }

 private:
  int value_;
};

class SpecialWidget final : public Widget {
 public:
  const ZYNMetaClass* GetMetaObject() const override { return &kSpecialWidgetMeta; }

 private:
  ~SpecialWidget() override = default;
};

class Gadget final : public TestGadgetItf {
 public:
  Gadget() { ++Counters::constructed; }
  int Twice() const override {
    void* widget = nullptr;
    const_cast<Gadget*>(this)->QueryInterface(IID_TestWidget, &widget);
    const int value = static_cast<TestWidgetItf*>(widget)->Value() * 2;
    static_cast<TestWidgetItf*>(widget)->Release();
    return value;
  }

 private:
  ~Gadget() override { ++Counters::destroyed; }
};

// A widget with a gadget bound to it; the caller owns one reference.
inline Widget* NewWidgetWithGadget(int value) {
  auto* widget = new Widget(value);
  auto* gadget = new Gadget;
  zynhost::control::BindExtension(widget, gadget, IID_TestGadget,
                                  static_cast<TestGadgetItf*>(gadget));
  gadget->Release();  // the binding handed the creator's reference to the component
  return widget;
}

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_TEST_WIDGET_H
