// navigation/qxr_nav_utilities.cpp - what the class of navigation helpers has besides its
// operations.
//
// The class holds no instance data; its assignments leave the object as it is.
#include "public/qxr_nav_utilities.h"

ZYNQXRNavUtilities& ZYNQXRNavUtilities::operator=(const ZYNQXRNavUtilities& other) = default;
ZYNQXRNavUtilities& ZYNQXRNavUtilities::operator=(ZYNQXRNavUtilities&& other) noexcept = default;
