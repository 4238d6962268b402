// Colours the document's code and sets its formulas with the libraries that the viewer runs in
// this script world before this script: highlight.js for a code block whose language it knows,
// KaTeX for a code block of the language "math" (a display formula) and for a code span written
// between dollar signs (an inline formula). A formula that KaTeX cannot read shows its source and
// the reason in place. Without a library its part stays as it is: plain code, formulas as source.
// The copy button of a display formula copies the source recorded here (pevranaFormulaSources),
// not the attribute data-math-source, which is for the saved page. The document element is
// rewritten in place when the file changes,
// so whatever arrives in it later is decorated as well, every element once. A page whose
// document gives the libraries nothing to do is loaded without them; when a change brings code
// or a formula, the viewer runs them in the page and calls pevranaLibrariesArrived.
(function () {
  "use strict";

  var dom = window.pevranaDom;
  var formulaSources = window.pevranaFormulaSources;
  var hljs = window.hljs;
  var katex = window.katex;

  var languagePrefix = "language-";
  var mathLanguage = "math";
  var dollar = "$";
  var mathSheet = "pevrana://katex/katex.min.css";
  var highlightedClass = "hljs";
  var mathClass = "math";
  var mathBlockClass = "math-block";
  // Limits for a document that may be hostile: sizes in em, macro expansions, no links or
  // styles of its own.
  var mathOptions = { throwOnError: true, maxSize: 50, maxExpand: 1000, trust: false, strict: "ignore" };
  var parseErrorPrefix = /^KaTeX parse error: /;
  // Elements that hold blocks, never running text: a formula standing alone in one (the PukiWiki
  // plug-in's block form) is a display formula.
  var blockHolders = /^(DIV|BLOCKQUOTE|SECTION|ARTICLE|MAIN|BODY)$/;

  function languageOf(code) {
    for (var i = 0; i < code.classList.length; i++) {
      var name = code.classList[i];
      if (name.indexOf(languagePrefix) === 0) {
        return name.slice(languagePrefix.length).toLowerCase();
      }
    }
    return "";
  }

  function highlight(code, language) {
    if (!hljs || !hljs.getLanguage(language)) {
      return;  // an unknown language stays plain
    }
    code.innerHTML = hljs.highlight(language, code.textContent, true).value;
    code.classList.add(highlightedClass);
  }

  function addMathSheet() {
    if (dom.documentQuery("link[href=\"" + mathSheet + "\"]")) {
      return;
    }
    var link = dom.create("link");
    link.rel = "stylesheet";
    link.href = mathSheet;
    dom.appendChild(dom.head(), link);
  }

  // KaTeX gives its reasons in English; the reader's language says what happened.
  function errorCaption() {
    return /^ja\b/i.test(dom.language()) ?
      "\u3053\u306E\u6570\u5F0F\u306F\u7D44\u3081\u307E\u305B\u3093\u3002" :
      "This formula cannot be set.";
  }

  function showError(code, source, error) {
    code.textContent = "";
    code.classList.add("math-error");
    var text = dom.create("span");
    text.className = "math-error-source";
    text.textContent = source;
    var reason = dom.create("span");
    reason.className = "math-error-message";
    reason.textContent = errorCaption() + " " +
      String(error && error.message || error).replace(parseErrorPrefix, "");
    code.append(text, reason);
  }

  // The code element becomes the formula, so that the blocks of the document stay as they were;
  // it keeps the source in an attribute.
  function setFormula(code, display) {
    addMathSheet();
    var source = dom.textContent(code);
    if (formulaSources) {
      formulaSources.set(code, source);
    }
    code.dataset.mathSource = source;
    code.classList.add(mathClass, display ? "math-display" : "math-inline");
    try {
      // As text, which KaTeX makes without the document's methods (a named element may hide them).
      dom.setInnerHTML(code,
                       katex.renderToString(source, Object.assign({ displayMode: display }, mathOptions)));
    } catch (error) {
      showError(code, source, error);
    }
  }

  function endsWithDollar(node) {
    return node && dom.nodeType(node) === dom.TEXT && node.data.slice(-1) === dollar;
  }

  function startsWithDollar(node) {
    return node && dom.nodeType(node) === dom.TEXT && node.data.charAt(0) === dollar;
  }

  // A code span between dollar signs: the signs go, the formula comes.
  function setInlineFormula(code) {
    var before = dom.previousSibling(code);
    var after = dom.nextSibling(code);
    if (!endsWithDollar(before) || !startsWithDollar(after)) {
      return;
    }
    before.data = before.data.slice(0, -1);
    after.data = after.data.slice(1);
    setFormula(code, blockHolders.test(dom.nodeName(dom.parentNode(code))));
  }

  function decorateCode(code) {
    if (code.classList.contains(highlightedClass) || code.classList.contains(mathClass)) {
      return;
    }
    var pre = dom.parentNode(code);
    if (!pre || dom.nodeName(pre) !== "PRE") {
      if (katex) {
        setInlineFormula(code);
      }
      return;
    }
    var language = languageOf(code);
    if (language === mathLanguage) {
      if (katex) {
        pre.classList.add(mathBlockClass);
        setFormula(code, true);
      }
    } else if (language) {
      highlight(code, language);
    }
  }

  function decorate(root) {
    if (dom.nodeName(root) === "CODE") {
      decorateCode(root);
    }
    dom.queryAll(root, "code").forEach(decorateCode);
  }

  function watch() {
    var content = dom.content();
    if (!content) {
      return;
    }
    decorate(content);
    var observer = new MutationObserver(function (records) {
      records.forEach(function (record) {
        record.addedNodes.forEach(function (node) {
          if (dom.nodeType(node) === dom.ELEMENT && dom.isConnected(node)) {
            decorate(node);
          }
        });
      });
      observer.takeRecords();  // the changes made just now are decorations
    });
    observer.observe(content, { childList: true, subtree: true });
  }

  window.pevranaLibrariesArrived = function () {
    hljs = window.hljs;
    katex = window.katex;
    var content = dom.content();
    if (content) {
      decorate(content);
    }
  };

  if (dom.readyState() === "loading") {
    dom.on(document, "DOMContentLoaded", watch);
  } else {
    watch();
  }
})();
