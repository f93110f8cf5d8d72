#pragma once

#include <string>
#include <vector>

#include "platform/component.h"

namespace vantrel {

class GameObject;
class RectTransform;

// A record that a scroll list shows in one row. Each kind of row (teams, friends) fills the row
// object its own way.
class ScrollListRowData {
 public:
  virtual ~ScrollListRowData() = default;
  virtual void FillRow(GameObject& row) const;
};

// A list of rows in a scroll view: rows are made from a prefab under "Viewport/Content", placed
// one under another as the two hidden template rows "RowObject1" and "RowObject2" show, and the
// content grows to hold them.
class ScrollListScript : public Component {
 public:
  std::string row_prefab;  // the row template
  std::vector<GameObject*> _rows;
  RectTransform* _content_transform = nullptr;
  RectTransform* _first_row = nullptr;
  RectTransform* _second_row = nullptr;

  template <class Row>
  void UpdateList(const std::vector<Row>& rows) {
    std::vector<const ScrollListRowData*> records;
    records.reserve(rows.size());
    for (const Row& r : rows)
      records.push_back(&r);
    UpdateRows(records);
  }
  void UpdateRows(const std::vector<const ScrollListRowData*>& records);

 protected:
  void Awake() override;

 private:
  void FindTemplates();
};

}  // namespace vantrel
