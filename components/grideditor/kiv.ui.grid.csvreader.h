#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "components/kiv.ui.grid.node.h"

// CSV text that can not be read (a quoted field left open).
class EKivCsv : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using TKivCsvRecord = std::vector<std::string>;

// The separator of a CSV text: of ";", "," and tab, the one met most often
// outside quotes in its first line; "," when none is.
char GuessCsvSeparator(std::string_view aText);

// The records of a CSV text. A field in double quotes may hold separators,
// line breaks and doubled quotes; LF and CR LF end a record; empty lines
// give no record; a leading UTF-8 byte order mark is skipped.
std::vector<TKivCsvRecord> ParseCsv(std::string_view aText, char aSeparator);

// The member names a CSV header gives: a field's text, or "column" and its
// index when the field is empty or names an earlier column again.
std::vector<std::string> CsvColumnNames(const TKivCsvRecord& aHeader, std::size_t aCount);

// Row objects from a CSV text whose first record names the members. Every
// value is the field's text; a record shorter than the header leaves the
// members it lacks out, a longer one adds members named after their index.
TKivDoc CsvToRows(std::string_view aText, std::vector<std::string>& aNames);
