// The HTML text of an HTML cell: from the handler, a mustache template of
// the column over the cell's value, or the value's text.
#include <kainjow/mustache.hpp>

#include "components/kiv.ui.grid.h"

namespace {

using kainjow::mustache::data;

// Converts recursively, one mustache value per JSON value. Null becomes false, so a section on a
// null member is skipped just as for a false one. Numbers and strings go in as text.
data ToMustacheData(const TKivDoc& aValue) {
  if (aValue.is_object()) {
    data result(data::type::object);
    for (auto it = aValue.begin(); it != aValue.end(); ++it) result.set(it.key(), ToMustacheData(it.value()));
    return result;
  }
  if (aValue.is_array()) {
    data result(data::type::list);
    for (const TKivDoc& item : aValue) result.push_back(ToMustacheData(item));
    return result;
  }
  if (aValue.is_boolean()) return data(aValue.get<bool>() ? data::type::bool_true : data::type::bool_false);
  if (aValue.is_null()) return data(data::type::bool_false);
  return data(JsonValueText(aValue));
}

}  // namespace

QString TKivGrid::DoBeforeHtmlRendering(TKivNode* aNode, int aColumn) {
  const TKivDoc value = FAdapter.GetValueAsVariant(aNode, aColumn);
  TKivGridColumn* column = FindColumnByIndex(aColumn);
  QString result;
  // The handler gets an empty object when the value is no document, and its column may be null.
  // What it wrote to the result counts only if it also set handled.
  if (OnBeforeHtmlRendering) {
    bool handled = false;
    OnBeforeHtmlRendering(*this, IsKivDocument(value) ? value : TKivDoc::object(), column, result, handled);
    if (handled) return result;
  }
  // Without a column there is no template either, so the cell shows its plain text.
  const QStringList lines =
      column != nullptr ? column->DataTypeOptions.HtmlOptions.MustacheTemplate : QStringList();
  if (lines.isEmpty()) return KivValueText(value);
  // The lines form one template, so a section may open on one line and close on another.
  kainjow::mustache::mustache view(lines.join(u'\n').toStdString());
  return QString::fromStdString(view.render(ToMustacheData(value)));
}
