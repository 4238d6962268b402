// Colours the document's code, sets its formulas and draws its diagrams with the libraries that
// the viewer runs in this script world before this script: highlight.js for a code block whose
// language it knows, KaTeX for a code block of the language "math" (a display formula) and for a
// code span written between dollar signs (an inline formula), Mermaid for a code block of the
// language "mermaid". A formula that KaTeX cannot read, or a diagram that Mermaid cannot, shows
// its source and the reason in place. Without a library its part stays as it is: plain code,
// formulas as source. Work is bounded: a code block, formula or diagram longer than its limit
// below is left as it is and says why (a code block or diagram on hover).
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
  var mermaid = window.mermaid;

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
  // The longest code block coloured, formula set and diagram drawn, in characters (UTF-16 code
  // units); ordinary documents never come near them.
  var codeLimit = 100000;
  var formulaLimit = 4000;
  var diagramLimit = 50000;
  var diagramLanguage = "mermaid";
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

  function japanese() {
    return /^ja\b/i.test(dom.language());
  }

  // "12,345" in either language.
  function count(number) {
    return String(number).replace(/\B(?=(\d{3})+$)/g, ",");
  }

  function highlight(code, language) {
    if (!hljs || !hljs.getLanguage(language)) {
      return;  // an unknown language stays plain
    }
    if (code.textContent.length > codeLimit) {
      code.title = japanese() ?
        "\u3053\u306E\u30B3\u30FC\u30C9\u306F " + count(codeLimit) +
          " \u6587\u5B57\u3092\u8D85\u3048\u308B\u305F\u3081\u8272\u5206\u3051\u3057\u3066\u3044\u307E\u305B\u3093\u3002" :
        "This code is not coloured: it is longer than " + count(codeLimit) + " characters.";
      return;
    }
    code.innerHTML = hljs.highlight(code.textContent, { language: language, ignoreIllegals: true }).value;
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
    return japanese() ?
      "\u3053\u306E\u6570\u5F0F\u306F\u7D44\u3081\u307E\u305B\u3093\u3002" :
      "This formula cannot be set.";
  }

  // Shows in Code its Source and why it could not be set or drawn (Kind "math" or "diagram").
  function showFailure(code, kind, source, message) {
    code.textContent = "";
    code.classList.add(kind + "-error");
    var text = dom.create("span");
    text.className = kind + "-error-source";
    text.textContent = source;
    var reason = dom.create("span");
    reason.className = kind + "-error-message";
    reason.textContent = message;
    code.append(text, reason);
  }

  function showError(code, source, error) {
    showFailure(code, "math", source, errorCaption() + " " +
      String(error && error.message || error).replace(parseErrorPrefix, ""));
  }

  // A formula is read once, from its MathML, with its source as its description. The copy set
  // for the eye is hidden from assistive technology already, but its text would still be read
  // as part of its paragraph's; as an image it is one object of the paragraph, which is hidden.
  var formulaCount = 0;
  function readOnce(code) {
    var visual = code.querySelector(".katex-html");
    if (visual) {
      visual.setAttribute("role", "img");
      visual.setAttribute("aria-hidden", "true");
    }
    var math = code.querySelector("math");
    var annotation = code.querySelector("annotation");
    if (math && annotation) {
      formulaCount += 1;
      annotation.id = "pevrana-formula-source-" + formulaCount;
      math.setAttribute("aria-describedby", annotation.id);
    }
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
      if (source.length > formulaLimit) {
        throw new Error(japanese() ?
          "\u6570\u5F0F\u304C " + count(formulaLimit) + " \u6587\u5B57\u3092\u8D85\u3048\u3066\u3044\u307E\u3059\u3002" :
          "It is longer than " + count(formulaLimit) + " characters.");
      }
      // As text, which KaTeX makes without the document's methods (a named element may hide them).
      dom.setInnerHTML(code,
                       katex.renderToString(source, Object.assign({ displayMode: display }, mathOptions)));
      readOnce(code);
      // The formula's own layout places its parts; the mark lets it do so while the document's
      // content stays where it is.
      var rendered = dom.firstChild(code);
      if (window.pevranaOwnMark && rendered && dom.nodeType(rendered) === dom.ELEMENT) {
        rendered.setAttribute("data-pevrana-own", window.pevranaOwnMark);
      }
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

  // Diagrams: Mermaid draws each as an SVG text, asynchronously; the drawing is read into an
  // element of this world and cleared of whatever could act (scripts, links, outside content,
  // animations, event handlers) before it enters the page, so that nothing of it needs a
  // relaxed policy. Its styles are attributes and inline styles, which the policy admits.
  var diagramClass = "diagram";
  var diagramBlockClass = "diagram-block";
  var diagramCount = 0;
  var diagramsPending = 0;
  var diagramsDrawnWaiters = [];
  var removedDiagramElements =
    /^(script|style|foreignObject|iframe|object|embed|image|animate|animateMotion|animateTransform|set|discard)$/i;
  var svgNamespace = "http://www.w3.org/2000/svg";
  // A reference out of the drawing (a diagram's own styles may name any address in url()).
  var outsideReference = /url\s*\(\s*['"]?\s*[^'"#\s)]/i;

  // The design's sheets decide the diagram's theme, so drawing starts once they have loaded.
  var stylesLoaded = new Promise(function (resolve) {
    if (dom.readyState() === "complete") {
      resolve();
    } else {
      dom.on(window, "load", function () { resolve(); }, { once: true });
    }
  });

  function diagramConfig() {
    var config = diagramConfigWithoutTheme();
    var scheme = getComputedStyle(dom.root()).colorScheme || "";
    config.theme = /dark/.test(scheme) ? "dark" : "default";
    return config;
  }

  function diagramConfigWithoutTheme() {
    return {
      startOnLoad: false,
      securityLevel: "strict",
      htmlLabels: false,
      imageLabels: false,
      maxTextSize: diagramLimit,
      flowchart: { htmlLabels: false },
      class: { htmlLabels: false },
      state: { htmlLabels: false }
    };
  }

  function diagramError(code, source, reason) {
    showFailure(code, "diagram", source, (japanese() ?
      "\u3053\u306E\u56F3\u306F\u63CF\u3051\u307E\u305B\u3093\u3002" :
      "This diagram cannot be drawn.") + " " + reason);
  }

  // The reason of a failed drawing in one line, without the excerpt that Mermaid appends.
  function diagramReason(error) {
    var text = String(error && (error.shortMessage || error.message) || error);
    return text.split("\n")[0];
  }

  // The SVG root of Text, cleared, or null when Text is no SVG.
  function clearedDrawing(text) {
    var parsed = new DOMParser().parseFromString(text, "image/svg+xml");
    var svg = parsed.documentElement;
    if (!svg || svg.namespaceURI !== svgNamespace || svg.localName !== "svg") {
      return null;
    }
    Array.prototype.slice.call(svg.querySelectorAll("*")).forEach(function (element) {
      if (removedDiagramElements.test(element.localName) || element.namespaceURI !== svgNamespace) {
        element.remove();
      } else if (element.localName === "a") {
        element.replaceWith.apply(element, Array.prototype.slice.call(element.childNodes));
      }
    });
    [svg].concat(Array.prototype.slice.call(svg.querySelectorAll("*"))).forEach(function (element) {
      Array.prototype.slice.call(element.attributes).forEach(function (attribute) {
        var name = attribute.localName.toLowerCase();
        if (name.indexOf("on") === 0 || name === "cursor" || outsideReference.test(attribute.value) ||
            ((name === "href" || name === "src") && attribute.value.charAt(0) !== "#")) {
          element.removeAttributeNode(attribute);
        }
      });
    });
    return dom.importNode(svg, true);
  }

  function diagramSettled() {
    diagramsPending--;
    if (diagramsPending === 0) {
      var waiters = diagramsDrawnWaiters;
      diagramsDrawnWaiters = [];
      waiters.forEach(function (resolve) { resolve(true); });
    }
  }

  function drawDiagram(pre, code) {
    var source = code.textContent;
    if (source.length > diagramLimit) {
      code.title = japanese() ?
        "\u3053\u306E\u56F3\u306F " + count(diagramLimit) +
          " \u6587\u5B57\u3092\u8D85\u3048\u308B\u305F\u3081\u63CF\u3044\u3066\u3044\u307E\u305B\u3093\u3002" :
        "This diagram is not drawn: it is longer than " + count(diagramLimit) + " characters.";
      return;
    }
    code.classList.add(diagramClass);
    pre.classList.add(diagramBlockClass);
    // What the copy button copies, as for a formula.
    if (formulaSources) {
      formulaSources.set(code, source);
    }
    diagramsPending++;
    var id = "pevrana-diagram-" + (++diagramCount);
    stylesLoaded.then(function () {
      return mermaid.render(id, source, { config: diagramConfig() });
    }).then(function (result) {
      var svg = clearedDrawing(result && result.svg || "");
      if (!svg) {
        throw new Error("no drawing");
      }
      code.textContent = "";
      code.appendChild(svg);
    }).catch(function (error) {
      diagramError(code, source, diagramReason(error));
    }).then(diagramSettled);
  }

  // Resolves once every diagram begun so far is drawn or has failed (the exports wait for it),
  // or after a while at the latest, so that a drawing that never ends cannot hold an export.
  var longestDiagramWait = 30000;
  window.pevranaDiagramsDrawn = function () {
    if (diagramsPending === 0) {
      return Promise.resolve(true);
    }
    return new Promise(function (resolve) {
      diagramsDrawnWaiters.push(resolve);
      setTimeout(function () { resolve(false); }, longestDiagramWait);
    });
  };

  function decorateCode(code) {
    if (code.classList.contains(highlightedClass) || code.classList.contains(mathClass) ||
        code.classList.contains(diagramClass)) {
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
    if (language === diagramLanguage && mermaid) {
      drawDiagram(pre, code);
    } else if (language === mathLanguage) {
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

  // Mermaid draws only what this script gives it: never the page's own elements on load.
  function setUpDiagrams() {
    if (mermaid) {
      mermaid.initialize(diagramConfigWithoutTheme());
    }
  }

  window.pevranaLibrariesArrived = function () {
    hljs = window.hljs;
    katex = window.katex;
    mermaid = window.mermaid;
    setUpDiagrams();
    var content = dom.content();
    if (content) {
      decorate(content);
    }
  };

  setUpDiagrams();
  if (dom.readyState() === "loading") {
    dom.on(document, "DOMContentLoaded", watch);
  } else {
    watch();
  }
})();
