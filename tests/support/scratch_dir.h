// A fresh directory under the system's temporary directory for one test,
// removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "mkbbs/sim_files.h"
#include "support/file_bytes.h"

namespace satchel::testing {

class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix = "satchel") {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot make " + tmpl);
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

  // Writes a file (creating its directories) and returns its path.
  std::string Write(const std::string& rel, std::string_view bytes) const {
    hostsim::WriteBytes(*this / rel, bytes);
    return *this / rel;
  }
  // The file's bytes; empty when it cannot be read.
  std::string Read(const std::string& rel) const { return ReadFile(*this / rel); }
  std::string MakeDir(const std::string& rel) const {
    hostsim::MakeDirectory(*this / rel);
    return *this / rel;
  }

 private:
  std::string path_;
};

}  // namespace satchel::testing
