#pragma once

// Which task items and which "New" items the object grid's context menu
// shows for the class of the object under the cursor.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The task items, numbered as their mask bits.
enum TTaskItem : int {
  tiFindHere,
  tiDelegateControl,
  tiAddToAGroup,
  tiNameMappings,
  tiDisableAccount,
  tiResetPassword,
  tiMove,
  tiOpenHomePage,
  tiSendMail,
  tiManage,
  tiPreCreateReadOnlyDomainControllerAccount,
  TaskItemCount
};

// The mask of task items (bit i: item i visible) of a class; none for a
// class the table does not know.
std::optional<std::uint32_t> TaskMaskOf(std::string_view objectClass);

// The "New" items, numbered as their mask bits.
inline constexpr int NewItemCount = 33;
enum TNewItem : int {
  niComputer = 0,
  niContact = 1,
  niGroup = 2,
  niInetOrgPerson = 3,
  niOU = 22,
  niUser = 31,
  niSharedFolder = 32,
};
// The captions of the items without an action of their own (empty for
// the items whose action gives the caption).
extern const std::array<std::string_view, NewItemCount> NewItemCaptions;

// The mask of "New" items (bit i: item i visible) of a class; none for a
// class the table does not know.
std::optional<std::uint64_t> NewMaskOf(std::string_view objectClass);
