// Steps of tests/browser/drive_page.js's plans that the page tests share,
// and the words of the values they answer.
#pragma once

#include <string>

// The page's answers are loaded: an eval that waits for them.
inline const char* const kReady =
    "{\"eval\":\"new Promise(function (done) { var t = setInterval(function () { if "
    "(window.vantrelAnswersReady()) { clearInterval(t); done(true); } }, 50); })\"}";

// An eval step of a script written with single quotes.
inline std::string Eval(const std::string& script) {
  std::string escaped;
  for (const char c : script) {
    if (c == '"' || c == '\\')
      escaped += '\\';
    escaped += c;
  }
  return "{\"eval\":\"" + escaped + "\"}";
}

// What the page shows in the element of selector, as a person reads it.
inline std::string TextOf(const std::string& selector) {
  return Eval("(document.querySelector('" + selector + "') || {}).innerText || ''");
}

inline std::string Click(const std::string& selector) {
  return Eval("document.querySelector('" + selector + "').click()");
}

// A JSON string's text (the values of evals that answer words).
inline std::string JsonWords(const std::string& json) {
  std::string text;
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    if (json[i] == '\\' && i + 2 < json.size()) {
      ++i;
      text += json[i] == 'n' ? '\n' : json[i];
    } else {
      text += json[i];
    }
  }
  return text;
}
