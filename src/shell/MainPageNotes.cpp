// The main window's messages about what became of a link or an image of the shown document.
#include <array>

#include "shell/BlockedNotice.h"
#include "shell/Main.h"
#include "shell/PageNotes.h"
#include "shell/TextFormat.h"

namespace pevrana {

bool TfrmMain::PageNoteReceived(const std::string& Json) {
  const auto note = PageNoteOfMessage(Json);
  if (!note) return false;
  if (note->Kind == TPageNote::TKind::LinkOutside) {
    FInfoBar.ShowText(FormatError(GetCaption("Main.Info.LinkOutsideNamed",
                                             "リンク「%s」は文書のフォルダーの外を指しているため、開きませんでした。"),
                                  note->Address, 0),
                      true);
    return true;
  }
  // Named once per document: a page shown anew with the same image says nothing more.
  if (FImageNotedFor == CurrentFile()) return true;
  FImageNotedFor = CurrentFile();
  FInfoBar.ShowText(FormatError(GetCaption("Main.Info.ImageFailed",
                                           "画像「%s」は見つからないか読み込みが許されていないため、代わりの文字を表示しています。"),
                                note->Address, 0));
  return true;
}

namespace {

// The captions of each kind (TBlockedKind order): for one item and for several ("%d").
struct TKindCaption {
  const char* Key;
  const char* Default;
};
constexpr std::array<TKindCaption, 7> KindCaptions = {{
    {"Main.Blocked.HttpImages", "http の画像 %d 個を読み込みませんでした"},
    {"Main.Blocked.Images", "画像 %d 個を読み込みませんでした"},
    {"Main.Blocked.Scripts", "文書のスクリプト %d 個を実行しませんでした"},
    {"Main.Blocked.Network", "ネットワークへの接続 %d 件を行いませんでした"},
    {"Main.Blocked.Frames", "埋め込まれたページやオブジェクト %d 個を表示しませんでした"},
    {"Main.Blocked.Styles", "スタイルやフォント %d 個を使いませんでした"},
    {"Main.Blocked.Other", "そのほか %d 件を止めました"},
}};
constexpr size_t MaxListed = 20;

}  // namespace

void TfrmMain::BlockedItemReceived(const std::string& Json) {
  const auto item = BlockedItemOfMessage(Json);
  if (!item) return;
  // A page shown anew reports its items again.
  if (FBlockedSerial != FPagePatches.Serial()) {
    FBlockedSerial = FPagePatches.Serial();
    FBlockedCounts.clear();
    FBlockedList.clear();
  }
  ++FBlockedCounts[static_cast<int>(item->Kind)];
  if (!item->Address.empty() && FBlockedList.size() < MaxListed) FBlockedList.push_back(item->Address);
  std::string text;
  for (const auto& [kind, count] : FBlockedCounts) {
    const TKindCaption& caption = KindCaptions[static_cast<size_t>(kind)];
    const std::string key = count == 1 ? std::string(caption.Key) + ".One" : caption.Key;
    if (!text.empty()) text += GetCaption("Main.Blocked.Separator", "、");
    text += FormatNumber(GetCaption(key, caption.Default), count);
  }
  text += GetCaption("Main.Blocked.End", "。文書の求めたものを Pevrana の設定どおりに止めました。");
  std::string details;
  for (const std::string& address : FBlockedList) details += (details.empty() ? "" : "\n") + address;
  FBlockedNotice->Update(text, details);
}

}  // namespace pevrana
