// The viewer's own script in the shown page. It runs apart from the page's scripts, which can
// neither see its message channel nor call its functions. It puts a copy button on every code
// block that the converter made (its pre element carries the viewer's mark, which no document
// can know): the reader's click sends the block's text to the viewer, which places it on the
// clipboard when it is the text of one of the converter's code blocks. It also tells the viewer
// when the page's security policy has blocked something that the document asked for. The
// document element is rewritten in place when the file changes, so the buttons are added to the
// blocks that arrive. Only the code blocks and tables wider than their room, and near the view,
// scroll. Every DOM operation on the document's elements goes through window.pevranaDom.
(function () {
  "use strict";

  var dom = window.pevranaDom;
  var channel = window.webkit.messageHandlers.pevrana;
  // The viewer refuses longer texts as well (it counts UTF-8 bytes).
  var maxCopyLength = 1048576;
  // The sources of the formulas that the viewer's own script has set (code element to TeX),
  // shared with libraries.js in this script world.
  var formulaSources = window.pevranaFormulaSources = new WeakMap();
  // The copy buttons this script made.
  var buttons = new WeakSet();
  // What a block whose text the reader can see has at least: a font size in pixels, an opacity
  // (its own times its ancestors') and the opacity of its text's colour.
  var minFontPixels = 4;
  var minOpacity = 0.5;
  // How far the drawn size of a copy button may be from its laid-out size: a transform of the
  // document's that scales it is refused.
  var sizeTolerance = 0.1;

  var blocked = 0;
  var remoteImages = false;
  dom.on(document, "securitypolicyviolation", function (event) {
    // An image of a secure web address waits for the reader's choice; it is no attack.
    if (event.effectiveDirective === "img-src" && /^https:/i.test(event.blockedURI || "")) {
      if (!remoteImages) {
        remoteImages = true;
        channel.postMessage({ remoteImages: true });
      }
      return;
    }
    blocked += 1;
    // Each thing blocked is named, by the rule that blocked it, so that the viewer can say what
    // was kept out; a page that tries thousands of times is named for the first of them.
    if (blocked <= maxBlockedNamed) {
      channel.postMessage({ blocked: blocked, directive: event.effectiveDirective || "",
                            address: String(event.blockedURI || "") });
    }
  }, true);
  var maxBlockedNamed = 200;

  // Whether Pre is a code block that the converter made. The viewer sets the mark after this
  // script has started.
  function isCodeBlock(pre) {
    var codeMark = String(window.pevranaCodeMark || "");
    return codeMark !== "" && dom.nodeName(pre) === "PRE" &&
           dom.getAttribute(pre, "data-pevrana-code") === codeMark;
  }

  function ownButtonOf(pre) {
    var children = dom.children(pre);
    for (var i = 0; i < children.length; i++) {
      if (buttons.has(children[i])) {
        return children[i];
      }
    }
    return null;
  }

  // The code element of a block the converter made, or the block itself (preformatted text).
  function codeOf(pre) {
    var children = dom.children(pre);
    for (var i = 0; i < children.length; i++) {
      if (dom.nodeName(children[i]) === "CODE") {
        return children[i];
      }
    }
    return pre;
  }

  // The block's text as the converter wrote it: a formula's source as this script world
  // recorded it when it set the formula, else the text of the code (colouring only wraps it).
  function textOf(pre) {
    var code = codeOf(pre);
    if (formulaSources.has(code)) {
      return formulaSources.get(code);
    }
    var text = "";
    var nodes = dom.childNodes(code);
    for (var i = 0; i < nodes.length; i++) {
      if (!buttons.has(nodes[i])) {
        text += dom.textContent(nodes[i]);
      }
    }
    return text;
  }

  function alphaOf(color) {
    var parts = /rgba?\(([^)]*)\)/.exec(color);
    if (!parts) {
      return 1;
    }
    var values = parts[1].split(/[\s,\/]+/).filter(function (v) { return v !== ""; });
    return values.length >= 4 ? parseFloat(values[3]) : 1;
  }

  // Whether the reader sees the button as the viewer draws it, and the text of its block: the
  // document's styles around the block may have made them transparent, scaled them up to lie
  // over another block's button, or drawn the text at no size or in no colour.
  function shownAsDrawn(button, pre) {
    var opacity = 1;
    for (var element = pre; element; element = dom.parentElement(element)) {
      var style = window.getComputedStyle(element);
      opacity *= parseFloat(style.opacity);
      if (opacity < minOpacity) {
        return false;
      }
    }
    var buttonStyle = window.getComputedStyle(button);
    if (buttonStyle.visibility !== "visible" || alphaOf(buttonStyle.color) < minOpacity) {
      return false;
    }
    var drawn = dom.rect(button);
    if (Math.abs(drawn.width - button.offsetWidth) > sizeTolerance * button.offsetWidth ||
        Math.abs(drawn.height - button.offsetHeight) > sizeTolerance * button.offsetHeight) {
      return false;
    }
    var textStyle = window.getComputedStyle(codeOf(pre));
    return parseFloat(textStyle.fontSize) >= minFontPixels && textStyle.visibility === "visible" &&
           alphaOf(textStyle.color) >= minOpacity && alphaOf(textStyle.webkitTextFillColor) >= minOpacity;
  }

  function addButton(pre, captions) {
    if (!isCodeBlock(pre) || ownButtonOf(pre)) {
      return;
    }
    var button = dom.create("button");
    buttons.add(button);
    button.type = "button";
    button.className = "copy-code";
    button.title = captions.copy;
    button.setAttribute("aria-label", captions.copy);
    button.setAttribute("aria-live", "polite");  // "Copied" is announced
    button.textContent = captions.copy;
    button.addEventListener("click", function (event) {
      event.preventDefault();
      if (!event.isTrusted || !shownAsDrawn(button, pre)) {
        return;  // only the reader's own click on a button the reader can see copies
      }
      var text = textOf(pre);
      if (text.length > maxCopyLength) {
        return;
      }
      channel.postMessage({ code: text });
      button.classList.add("copied");
      button.textContent = captions.copied;
      button.setAttribute("aria-label", captions.copied);  // read out as the button's new name
      window.setTimeout(function () {
        button.classList.remove("copied");
        button.textContent = captions.copy;
        button.setAttribute("aria-label", captions.copy);
      }, 1200);
    });
    dom.classList(pre).add("has-copy");
    dom.insertBefore(pre, button, dom.firstChild(pre));  // a float stands at the top of its block
  }

  // Code blocks and tables scroll only when their content is wider than they are, and only while
  // they are near the view: the design clips the others, which looks the same at rest. Every
  // scrolling box is a layer of its own, and thousands of them make each layout and each frame of
  // a long page slow. The boxes are measured before the frame that first shows them is painted,
  // all of them again when the width of the document changes, and those of a details element
  // when it opens. A box that the reader has scrolled keeps scrolling.
  var measuredClass = "fits-measured";
  var scrollsClass = "scrolls";
  var widerClass = "wider";
  var boxSelector = "pre, table";
  var partClass = "pevrana-part";
  // How far above and below the view a wide box scrolls already, in heights of the view.
  var nearViews = 1;

  function boxesIn(root) {
    var boxes = Array.prototype.slice.call(dom.queryAll(root, boxSelector));
    if (dom.matches(root, boxSelector)) {
      boxes.unshift(root);
    }
    return boxes;
  }

  // Turns scrolling on or off for each { box, on } of Changes. A box above the view that gains or
  // loses a scroll bar changes height; the page moves by as much, so that the text in view stays
  // still. Every position is read before any class changes, so that the page is laid out once.
  function setScrolling(changes) {
    var changing = changes.filter(function (change) {
      var box = change.box;
      return box.classList.contains(scrollsClass) !== change.on &&
             (change.on || box.scrollLeft === 0);
    });
    var before = changing.map(function (change) { return change.box.getBoundingClientRect(); });
    changing.forEach(function (change) { change.box.classList.toggle(scrollsClass, change.on); });
    var shift = 0;
    changing.forEach(function (change, i) {
      if (before[i].bottom <= 0) {
        shift += change.box.getBoundingClientRect().height - before[i].height;
      }
    });
    if (shift !== 0) {
      window.scrollBy(0, shift);
    }
  }

  function watchWidths(content) {
    var near = new IntersectionObserver(function (entries) {
      setScrolling(entries.map(function (entry) {
        return { box: entry.target, on: entry.isIntersecting };
      }));
    }, { rootMargin: nearViews * 100 + "% 0px" });

    function isNear(rect) {
      var height = window.innerHeight;
      return rect.bottom >= -nearViews * height && rect.top <= (1 + nearViews) * height;
    }

    // Whether a wide box is near is read here as well, so that the frame that first shows it
    // shows it right; the observer, whose first word comes after that frame, follows it since.
    function fitBoxes(boxes) {
      var wide = boxes.map(function (box) { return box.scrollWidth > box.clientWidth; });
      setScrolling(boxes.map(function (box, i) {
        return { box: box, on: wide[i] && isNear(box.getBoundingClientRect()) };
      }));
      boxes.forEach(function (box, i) {
        box.classList.toggle(widerClass, wide[i]);  // the design shows that there is more to the side
        if (wide[i]) {
          near.observe(box);
        } else {
          near.unobserve(box);
        }
      });
    }

    var waiting = [];
    function fitBeforePaint(boxes) {
      if (boxes.length === 0) {
        return;
      }
      if (waiting.length === 0) {
        window.requestAnimationFrame(function () {
          var boxes = waiting.filter(function (box) { return dom.isConnected(box); });
          waiting = [];
          fitBoxes(boxes);
        });
      }
      waiting = waiting.concat(boxes);  // apply() would take every box as an argument
    }
    dom.classList(dom.root()).add(measuredClass);
    var width = -1;
    new ResizeObserver(function () {
      if (dom.clientWidth(content) !== width) {
        width = dom.clientWidth(content);
        fitBoxes(boxesIn(content));
      }
    }).observe(content);
    dom.on(content, "toggle", function (event) {
      if (dom.nodeName(event.target) === "DETAILS" && dom.open(event.target)) {
        fitBeforePaint(boxesIn(event.target));
      }
    }, true);
    // A match of the find bar in the clipped part of a box far from where the view was: the box
    // scrolls, and to the match. The box may have begun to scroll after the browser brought the
    // match into view and before this is heard, when the page came near it; a match still wholly
    // beyond its right edge is then scrolled to as well.
    dom.on(document, "selectionchange", function () {
      var selection = dom.selection();
      if (!selection || selection.rangeCount === 0 || selection.isCollapsed) {
        return;
      }
      var node = selection.focusNode;
      var element = node && (dom.nodeType(node) === dom.ELEMENT ? node : dom.parentElement(node));
      var box = element && dom.closest(element, boxSelector);
      if (!box || !dom.contains(content, box) || box.scrollWidth <= box.clientWidth) {
        return;
      }
      var scrolled = box.classList.contains(scrollsClass);
      if (!scrolled) {
        setScrolling([{ box: box, on: true }]);
      }
      var match = selection.getRangeAt(0).getBoundingClientRect();
      var edges = box.getBoundingClientRect();
      if (scrolled ? match.left >= edges.right : match.right > edges.right) {
        box.scrollLeft += match.right - edges.right + edges.width / 4;
      }
    });
    return {
      arrived: fitBeforePaint,
      left: function (boxes) { boxes.forEach(function (box) { near.unobserve(box); }); }
    };
  }

  function watch() {
    var content = dom.content();
    if (!content) {
      return;
    }
    var widths = watchWidths(content);
    var japanese = /^ja\b/i.test(dom.language());
    var captions = {
      copy: japanese ? "\u30B3\u30D4\u30FC" : "Copy",
      copied: japanese ? "\u30B3\u30D4\u30FC\u3057\u307E\u3057\u305F" : "Copied"
    };
    // The code blocks of Root and below it.
    function decorate(root) {
      if (dom.nodeName(root) === "PRE") {
        addButton(root, captions);
      }
      dom.queryAll(root, "pre").forEach(function (pre) { addButton(pre, captions); });
    }
    decorate(content);
    // Only the blocks that arrived are looked at: a change of a big page touches a few of them.
    // They are the element's own, or those of a part of it (a big page holds its blocks in parts);
    // what changes inside a block (the decorations) is not looked at.
    new MutationObserver(function (records) {
      records.forEach(function (record) {
        var target = record.target;
        var isPart = dom.parentNode(target) === content && dom.nodeType(target) === dom.ELEMENT &&
                     dom.classList(target).contains(partClass);
        if (target !== content && !isPart) {
          return;
        }
        record.addedNodes.forEach(function (node) {
          if (dom.nodeType(node) === dom.ELEMENT && dom.isConnected(node)) {
            decorate(node);
            widths.arrived(boxesIn(node));
          }
        });
        record.removedNodes.forEach(function (node) {
          if (dom.nodeType(node) === dom.ELEMENT && !dom.isConnected(node)) {
            widths.left(boxesIn(node));
          }
        });
      });
    }).observe(content, { childList: true, subtree: true });
  }

  // A task list's check boxes show the state the file has: a click (or a key) changes nothing.
  dom.on(document, "click", function (event) {
    var box = event.target;
    if (box instanceof HTMLInputElement && box.type === "checkbox" && dom.closest(box, "#content")) {
      event.preventDefault();
    }
  }, true);

  if (dom.readyState() === "loading") {
    dom.on(document, "DOMContentLoaded", watch);
  } else {
    watch();
  }
})();

// Tab past the page's last element, or Shift+Tab before its first, leaves the page for the
// window's next region (the tool bar, or the contents), so that every pass of Tab through the
// window visits the same stops.
(function () {
  "use strict";

  var dom = window.pevranaDom;
  var channel = window.webkit.messageHandlers.pevrana;
  var stopSelector = "a[href], button:not([disabled]), input:not([disabled]), select, textarea, " +
                     "summary, [tabindex]";

  function stops() {
    return Array.prototype.filter.call(dom.documentQueryAll(stopSelector), function (element) {
      return element.tabIndex >= 0 && element.getClientRects().length > 0;
    });
  }

  dom.on(document, "keydown", function (event) {
    if (!event.isTrusted || event.key !== "Tab" || event.ctrlKey || event.altKey || event.metaKey) {
      return;
    }
    var all = stops();
    var edge = event.shiftKey ? all[0] : all[all.length - 1];
    if (all.length > 0 && dom.activeElement() !== edge) {
      return;
    }
    event.preventDefault();
    channel.postMessage({ leaveFocus: event.shiftKey ? "backward" : "forward" });
  }, true);
})();

// A link or button that assistive technology activates (voice control, switch access, a screen
// reader's command) gets a click that the browser makes and marks as trusted, with no press of
// the mouse or of a key before it. The viewer takes it as the reader's own, as it does a press.
// The page's scripts cannot make a trusted click.
(function () {
  "use strict";

  var dom = window.pevranaDom;
  var channel = window.webkit.messageHandlers.pevrana;
  var pressed = false;
  // The browser's own click for assistive technology comes with mouse events of its own, but
  // never with a pointer's.
  ["pointerdown", "keydown"].forEach(function (type) {
    dom.on(document, type, function (event) {
      if (event.isTrusted) {
        pressed = true;
      }
    }, true);
  });
  dom.on(document, "click", function (event) {
    var wasPressed = pressed;
    pressed = false;
    if (event.isTrusted && !wasPressed && event.target instanceof Element &&
        dom.closest(event.target, "a[href], button, summary, input, label")) {
      channel.postMessage({ assistivePress: true });
    }
  }, true);
})();
