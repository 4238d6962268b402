// The viewer's script that tells the reader what became of a link or an image of the document:
// a link whose address, as written, climbs out of the folder the reader may move in (the opened
// folder, else the document's own: "../README.md") is not followed, and the viewer names it; an image that cannot be shown (missing, or refused by the
// page's policy) gives way to its alternative text, and the viewer names the first of them.
// Images of secure web addresses are left alone: they wait for the reader's choice. At small zoom
// levels the view keeps letters from getting smaller than its least size, which makes the copy
// buttons of code blocks wider than the room their blocks keep for them: the design is then told
// to give the buttons the size of the blocks' text (class "copy-at-text-size").
(function () {
  "use strict";

  var dom = window.pevranaDom;
  var channel = window.webkit.messageHandlers.pevrana;

  // How many folders the page lies below the folder the reader may move in: the page of a
  // document of an opened folder is served below "/~folder/", at the path of its own folder
  // there; a document shown alone is at the top of its own.
  function pageDepth() {
    var parts = location.pathname.split("/").filter(function (part) { return part !== ""; });
    if (parts[0] === "~folder") {
      parts.shift();
    }
    return parts.length;
  }

  // Whether a relative address leaves the folder the reader may move in: more ".." steps than
  // the folders entered before them and those the page lies below. Addresses with a scheme, a
  // leading "/" or only a fragment stay.
  function leavesFolder(href) {
    if (/^[a-z][a-z0-9+.-]*:/i.test(href) || /^[\/#?]/.test(href)) {
      return false;
    }
    var parts = href.split(/[?#]/)[0].split("/");
    var depth = pageDepth();
    for (var i = 0; i < parts.length; ++i) {
      if (parts[i] === "..") {
        depth -= 1;
        if (depth < 0) {
          return true;
        }
      } else if (parts[i] !== "." && parts[i] !== "" && i < parts.length - 1) {
        depth += 1;
      }
    }
    return false;
  }

  dom.on(document, "click", function (event) {
    var link = event.target instanceof Element ? dom.closest(event.target, "a[href]") : null;
    var content = dom.content();
    if (!link || !content || !dom.contains(content, link)) {
      return;
    }
    var href = link.getAttribute("href");
    if (!leavesFolder(href)) {
      return;
    }
    event.preventDefault();
    if (event.isTrusted) {
      channel.postMessage({ linkOutside: href });
    }
  }, true);

  var imageNamed = false;

  function imageFailed(image) {
    var address = image.getAttribute("src") || "";
    if (/^https:/i.test(address) || image.classList.contains("pevrana-failed")) {
      return;
    }
    image.classList.add("pevrana-failed");
    var text = dom.create("span");
    text.className = "image-failed";
    text.textContent = image.getAttribute("alt") || address;
    text.title = address;
    image.hidden = true;
    dom.insertBefore(dom.parentNode(image), text, dom.nextSibling(image));
    if (!imageNamed) {
      imageNamed = true;
      channel.postMessage({ imageFailed: address, alt: image.getAttribute("alt") || "" });
    }
  }

  // An image's error does not bubble; it is caught on its way down.
  dom.on(document, "error", function (event) {
    if (event.target instanceof HTMLImageElement) {
      imageFailed(event.target);
    }
  }, true);

  function fitCopyButtons() {
    var button = dom.documentQuery("pre > button.copy-code");
    if (!button) {
      return;
    }
    var root = dom.root();
    root.classList.remove("copy-at-text-size");
    var scale = parseFloat(window.getComputedStyle(button).getPropertyValue("--copy-scale")) || 1;
    var wanted = parseFloat(window.getComputedStyle(button.parentElement).fontSize) * scale;
    var actual = parseFloat(window.getComputedStyle(button).fontSize);
    root.classList.toggle("copy-at-text-size", actual > wanted + 0.5);
  }
  dom.on(window, "resize", fitCopyButtons);  // a zoom changes the size of the view
  dom.on(window, "load", fitCopyButtons);

  // Images that failed before this script ran.
  Array.prototype.forEach.call(dom.documentQueryAll("img"), function (image) {
    if (image.complete && image.naturalWidth === 0 && image.getAttribute("src")) {
      imageFailed(image);
    }
  });
})();
