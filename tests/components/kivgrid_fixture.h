#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "components/kiv.ui.grid.h"

// A grid with columns bound to the given members, shown off screen.
class KivGridTest : public ::testing::Test {
 protected:
  void MakeGrid(const std::vector<std::string>& aMembers, const std::string& aKeys = {}) {
    FGrid = std::make_unique<TKivGrid>();
    for (const std::string& member : aMembers) FGrid->AddColumn(member);
    FGrid->SetKeyFieldsNames(aKeys);
    FGrid->resize(600, 400);
    FGrid->show();
    QApplication::processEvents();
  }

  void Load(const char* aJson) { FGrid->LoadData(TKivDoc::parse(aJson)); }

  // The text of a cell of the node shown at a row (top level).
  QString Cell(int aRow, int aColumn) const { return FGrid->model()->index(aRow, aColumn).data().toString(); }

  // The texts of a column, top to bottom, for every node shown (tree order).
  std::vector<std::string> Column(int aColumn) const {
    std::vector<std::string> result;
    for (TKivNode* node : FGrid->VisibleNodes())
      result.push_back(FGrid->CellText(node, aColumn).toStdString());
    return result;
  }

  TKivNode* NodeWith(const std::string& aMember, const std::string& aValue) const {
    const std::vector<TKivNode*> nodes = FGrid->GetNodesBy(aMember, aValue);
    return nodes.empty() ? nullptr : nodes.front();
  }

  std::unique_ptr<TKivGrid> FGrid;
};
