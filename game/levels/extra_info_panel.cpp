/*
 * Shows the editor's key and value pairs in a fixed set of rows and sends edits back to it. The
 * handlers change the LevelEditor, not the rows; OnFrame notices that the editor's revision
 * differs from the one last drawn and calls Refresh. A row added by the button gets the focus in
 * that refresh, through focusRow_.
 */
#include "game/levels/extra_info_panel.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/levels/level_editor.h"

namespace game {

void ExtraInfoPanel::OnStart() {
  if (!editor) {
    engine::Log::Error("[{0}] ExtraInfoPanel without a LevelEditor", object().name());
    return;
  }
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    Row& row = rows[static_cast<size_t>(i)];
    // Submitting either field stores both, since Keep reads the key and the value of the row
    // together. The row is captured by index, which is also the pair's index in the editor.
    if (row.key) row.key->onSubmit.Subscribe(this, [this, i](const std::string&) { Keep(i); });
    if (row.value) row.value->onSubmit.Subscribe(this, [this, i](const std::string&) { Keep(i); });
    if (row.remove)
      row.remove->onClick.Subscribe(this, [this, i] {
        // The editor is tested again at each click because it may be gone since OnStart.
        if (editor) editor->RemovePair(i);
      });
  }
  if (add)
    add->onClick.Subscribe(this, [this] {
      if (!editor) return;
      // Taken before AddPair, while the count is still the index of the next row: with 3 pairs,
      // row 3 is to get the focus.
      focusRow_ = static_cast<int>(editor->pairs().size());
      editor->AddPair();
    });
}

void ExtraInfoPanel::OnFrame() {
  if (!editor) return;
  if (editor->revision() != shownRevision_) Refresh();
}

void ExtraInfoPanel::Keep(int row) {
  const Row& r = rows[static_cast<size_t>(row)];
  if (!editor || !r.key || !r.value) return;
  editor->SetPair(row, r.key->text(), r.value->text());
}

void ExtraInfoPanel::Refresh() {
  // Without this record OnFrame would refresh on every frame.
  shownRevision_ = editor->revision();
  const std::vector<LevelJSONExtraInfo>& pairs = editor->pairs();
  if (title) {
    title->text = "Pairs of " + editor->pairsOwner();
    if (editor->objectInfo())
      title->text += "  (I: the level's)";
    else if (editor->selected() >= 0)
      title->text += "  (I: the selected object's)";
    // The sizes are unsigned, so the subtraction is made only when pairs outnumber rows: 10 pairs
    // in 8 rows add "2 more not shown".
    if (pairs.size() > rows.size())
      title->text += "  " + std::to_string(pairs.size() - rows.size()) + " more not shown";
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    const bool used = i < pairs.size();
    if (row.root) row.root->SetActive(used);
    if (!used) continue;
    // A field being typed in keeps what it holds; the rest show the record.
    if (row.key && !row.key->isFocused()) row.key->SetTextWithoutNotify(pairs[i].id);
    if (row.value && !row.value->isFocused()) row.value->SetTextWithoutNotify(pairs[i].val);
  }
  // Adding stops once every row is in use, as a further pair would have no row to be edited in.
  if (add) add->interactable = pairs.size() < rows.size();
  if (focusRow_ >= 0 && focusRow_ < static_cast<int>(rows.size()) && rows[static_cast<size_t>(focusRow_)].key)
    rows[static_cast<size_t>(focusRow_)].key->Focus();
  // Cleared even when no row took the focus, so a later refresh does not pull the cursor away.
  focusRow_ = -1;
}

}  // namespace game
