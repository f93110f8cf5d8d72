/*
 * Fills a scrolling list from records, reusing row objects between calls. The templates are looked
 * up once and hidden; each update then makes missing rows, places the used ones by the templates'
 * spacing, lets each record fill its row and sizes the content. The records are read only during
 * the call and not kept.
 */
#include "menus/scroll_list_script.h"

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/reflection/component_registry.h"
#include "platform/scene_file/scene_files.h"
#include "platform/ui/rect_transform.h"

namespace vantrel {

// Fallback for a record type without its own FillRow: the row keeps its contents.
void ScrollListRowData::FillRow(GameObject& row) const {
  Log::Info("ScrollListRowData: nothing to fill {} with", row.Path());
}

void ScrollListScript::Awake() {
  FindTemplates();
}

void ScrollListScript::FindTemplates() {
  // Makes repeated calls cheap once the content has been found.
  if (_content_transform) return;
  GameObject* content = game_object().Find("Viewport/Content");
  if (!content) return;
  _content_transform = content->GetComponent<RectTransform>();
  GameObject* first = content->FindChild("RowObject1");
  GameObject* second = content->FindChild("RowObject2");
  if (first) {
    _first_row = first->GetComponent<RectTransform>();
    first->SetActive(false);
  }
  if (second) {
    _second_row = second->GetComponent<RectTransform>();
    second->SetActive(false);
  }
}

void ScrollListScript::UpdateRows(const std::vector<const ScrollListRowData*>& records) {
  // A list may be filled while it is still hidden, before it ever woke up.
  FindTemplates();
  if (!_content_transform || !_first_row || !_second_row) return;
  GameObject& content = _content_transform->game_object();
  SceneFiles files(app().asset_roots());
  // Rows are added but not destroyed here; a shorter list later just hides the surplus.
  while (_rows.size() < records.size()) {
    std::string error;
    GameObject* row = files.Instantiate(row_prefab, game_object().scene(), &content, &error);
    if (!row) {
      Log::Error("Scroll list row {} unavailable: {}", row_prefab, error);
      // Rows made so far stay in _rows, so a later call goes on from there.
      return;
    }
    _rows.push_back(row);
  }
  Vec2 first = _first_row->anchored_position;
  Vec2 step = _second_row->anchored_position - first;
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    GameObject& row = *_rows[i];
    bool shown = i < records.size();
    row.SetActive(shown);
    if (!shown) continue;
    auto* rt = row.GetComponent<RectTransform>();
    if (!rt) rt = &row.AddComponent<RectTransform>();
    rt->anchor_min = _first_row->anchor_min;
    rt->anchor_max = _first_row->anchor_max;
    rt->pivot = _first_row->pivot;
    // With templates at y -50 and -150 the step is -100, and row 2 lands at -250.
    rt->anchored_position = first + step * static_cast<float>(i);
    row.transform().local_scale = {1, 1};
    records[i]->FillRow(row);
  }
  // The first row's distance from the top is the margin at both ends.
  float n = static_cast<float>(records.size());
  // With those templates three rows give 100 * 2 + 100 = 300, and an empty list gives -100 + 100 =
  // 0.
  _content_transform->size_delta.y =
      (first.y - _second_row->anchored_position.y) * (n - 1.0f) - 2.0f * first.y;
}

VANTREL_REGISTER_COMPONENT(ScrollListScript,
                           [](auto& t) { t.Field("row_prefab", &ScrollListScript::row_prefab); });

}  // namespace vantrel
