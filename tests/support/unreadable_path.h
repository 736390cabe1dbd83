#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// A file or folder that nobody may read or enter while the scope lasts, root
// included: its mode goes to 000 and the calling thread sets aside the
// capabilities that let root pass over file modes. Both come back at the end.
class TUnreadablePath {
 public:
  explicit TUnreadablePath(std::filesystem::path path) : path_(std::move(path)) {
    mode_ = std::filesystem::status(path_).permissions();
    std::filesystem::permissions(path_, std::filesystem::perms::none);
    if (Capabilities(SYS_capget)) {
      overrides_ = data_[0].effective & kOverrides;
      data_[0].effective &= ~kOverrides;
      Capabilities(SYS_capset);
    }
  }
  ~TUnreadablePath() {
    data_[0].effective |= overrides_;
    if (overrides_ != 0) Capabilities(SYS_capset);
    std::error_code ignored;
    std::filesystem::permissions(path_, mode_, ignored);
  }
  TUnreadablePath(const TUnreadablePath&) = delete;
  TUnreadablePath& operator=(const TUnreadablePath&) = delete;

 private:
  static constexpr __u32 kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

  bool Capabilities(long call) { return ::syscall(call, &header_, data_) == 0; }

  std::filesystem::path path_;
  std::filesystem::perms mode_ = std::filesystem::perms::none;
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data_[_LINUX_CAPABILITY_U32S_3]{};
  __u32 overrides_ = 0;
};
