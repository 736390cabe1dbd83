#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

// A named pipe standing where a file is expected. Each reader that opens it
// gets an end of file at once (a writer opens and closes its end again and
// again), so code that wrongly reads it shows the fault instead of waiting
// forever; when nobody reads it, the writer waits until the scope ends.
class TNamedPipe {
 public:
  explicit TNamedPipe(std::string path) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (made_)
      writer_ = std::thread([this] {
        while (!done_) CloseIfOpen(::open(path_.c_str(), O_WRONLY));
      });
  }
  ~TNamedPipe() {
    if (!made_) return;
    done_ = true;
    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);  // frees a waiting writer
    writer_.join();
    CloseIfOpen(reader);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TNamedPipe(const TNamedPipe&) = delete;
  TNamedPipe& operator=(const TNamedPipe&) = delete;

  bool Made() const { return made_; }

 private:
  static void CloseIfOpen(int fd) {
    if (fd >= 0) ::close(fd);
  }

  std::string path_;
  bool made_ = false;
  std::atomic<bool> done_ = false;
  std::thread writer_;
};
