#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/settings/settingsfile.h"
#include "directory/base/published_properties.h"

// The console's view options, kept in options.ini: the page size and page
// count of grid searches, the grid filter text and what the directory tree
// shows. Each change of a stored value rewrites the file at once, except
// inside BeginUpdate/EndUpdate, which writes it once at the end.
class TOptions : public quarn::TPublishedObject {
 public:
  // The file defaults to options.ini in the per-user configuration folder.
  explicit TOptions(std::string FileName = {});

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  // Writes the file unless a batch of changes is open. A failed write keeps
  // the previous file and the options in memory; WriteError says why. A file
  // that could not be read is first kept under its ReadProblem's KeptAs.
  void SaveOptions();
  // Why the last write failed; empty when it succeeded.
  const std::string& WriteError() const { return writeError_; }
  // Reads the file. When it is missing (or empty) the defaults are set and
  // written. When it exists but cannot be read, is no text, has no [global]
  // section, holds no option or a value that does not convert, ReadProblem
  // says so and the options are what could be read (the defaults when
  // nothing could); the file is left as it is until an option changes.
  void LoadOptions();
  // Why the file the last LoadOptions found could not be used; its Why is
  // empty when it could.
  const TSettingsReadProblem& ReadProblem() const { return readProblem_; }
  void LoadDefaultOptions();

  int SearchPageSize() const { return searchPageSize_; }
  void SetSearchPageSize(int Value);
  int SearchPageNumber() const { return searchPageNumber_; }
  void SetSearchPageNumber(int Value);
  const std::string& ViewFilter() const { return viewFilter_; }
  void SetViewFilter(std::string_view Value);
  const std::string& CustomTreeFilter() const { return customTreeFilter_; }
  void SetCustomTreeFilter(std::string_view Value);

  // The object classes the tree shows, in order.
  std::vector<std::string> TreeObjectClass;
  // The classes as stored: each followed by ";", the last one first. Writing
  // replaces TreeObjectClass and never saves.
  std::string TreeObjectClassRaw() const;
  void SetTreeObjectClassRaw(std::string_view Value);

  // The tree's LDAP filter: the custom fragment ANDed with an OR of the
  // classes, each escaped as a filter value.
  std::string TreeFilter() const;
  // Whether a custom tree filter can be sent; one that cannot would fail
  // every read of the tree. Read from the file, it is refused as a value
  // that does not convert.
  static bool TreeFilterValid(std::string_view CustomFilter);

  const std::string& FileName() const { return fileName_; }
  const quarn::TPublishedProperties& PublishedProperties() const override;

 private:
  template <class T, class V>
  void Change(T& field, V&& value);
  // Why the text read cannot be used as it stands; empty when it can.
  static std::string ContentProblem(std::string_view text, bool anyRead,
                                    const std::vector<std::string>& refused);
  // Moves an unreadable file aside before the first write; why it could not be.
  std::string KeepUnreadableAside();

  std::string fileName_;
  int updateCount_ = 0;
  std::string writeError_;
  TSettingsReadProblem readProblem_;
  int searchPageSize_ = 0;
  int searchPageNumber_ = 0;
  std::string viewFilter_;
  std::string customTreeFilter_;
};
