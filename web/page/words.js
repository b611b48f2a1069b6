// The toolkit's own words on the page (the message box's button, a text field's menu) in the
// browser's language, as the desktop shows Qt's words in the user's: Chinese in simplified or
// traditional characters, and English otherwise. The calculator's own texts are Chinese
// whatever the language.

const kWords = {
  "zh-Hans": {
    ok: "确定",
    context: { Undo: "撤消", Redo: "重做", Cut: "剪切", Copy: "复制", Paste: "粘贴", Delete: "删除", SelectAll: "全选" },
  },
  "zh-Hant": {
    ok: "確定",
    context: { Undo: "復原", Redo: "重做", Cut: "剪下", Copy: "複製", Paste: "貼上", Delete: "刪除", SelectAll: "全部選擇" },
  },
  en: {
    ok: "OK",
    context: { Undo: "Undo", Redo: "Redo", Cut: "Cut", Copy: "Copy", Paste: "Paste", Delete: "Delete", SelectAll: "Select All" },
  },
};

// The words for one of the browser's languages (a BCP 47 name), or none where the page has no
// words in it. Chinese goes by its script: traditional where it is named or where Taiwan, Hong
// Kong or Macao are, simplified otherwise.
function wordsFor(name) {
  const parts = name.toLowerCase().split(/[-_]/);
  if (parts[0] === "en") {
    return kWords.en;
  }
  if (parts[0] !== "zh") {
    return null;
  }
  const traditional = parts.includes("hant") || (!parts.includes("hans") && ["tw", "hk", "mo"].some((region) => parts.includes(region)));
  return traditional ? kWords["zh-Hant"] : kWords["zh-Hans"];
}

// The words of the first of the browser's languages that the page speaks; English where it
// speaks none of them.
export function toolkitWords() {
  const languages = navigator.languages?.length ? navigator.languages : [navigator.language ?? ""];
  for (const name of languages) {
    const words = wordsFor(name);
    if (words) {
      return words;
    }
  }
  return kWords.en;
}
