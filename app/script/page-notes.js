// The viewer's script that tells the reader what became of a link or an image of the document:
// a link whose address, as written, climbs out of the document's folder ("../README.md") is not
// followed, and the viewer names it; an image that cannot be shown (missing, or refused by the
// page's policy) gives way to its alternative text, and the viewer names the first of them.
// Images of secure web addresses are left alone: they wait for the reader's choice. At small zoom
// levels the view keeps letters from getting smaller than its least size, which makes the copy
// buttons of code blocks wider than the room their blocks keep for them: the design is then told
// to give the buttons the size of the blocks' text (class "copy-at-text-size").
(function () {
  "use strict";

  var channel = window.webkit.messageHandlers.pevrana;

  // Whether a relative address leaves the folder of the page: more ".." steps than folders
  // entered before them. Addresses with a scheme, a leading "/" or only a fragment stay.
  function leavesFolder(href) {
    if (/^[a-z][a-z0-9+.-]*:/i.test(href) || /^[\/#?]/.test(href)) {
      return false;
    }
    var parts = href.split(/[?#]/)[0].split("/");
    var depth = 0;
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

  document.addEventListener("click", function (event) {
    var link = event.target && event.target.closest ? event.target.closest("a[href]") : null;
    var content = document.getElementById("content");
    if (!link || !content || !content.contains(link)) {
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
    var text = document.createElement("span");
    text.className = "image-failed";
    text.textContent = image.getAttribute("alt") || address;
    text.title = address;
    image.hidden = true;
    image.parentNode.insertBefore(text, image.nextSibling);
    if (!imageNamed) {
      imageNamed = true;
      channel.postMessage({ imageFailed: address, alt: image.getAttribute("alt") || "" });
    }
  }

  // An image's error does not bubble; it is caught on its way down.
  document.addEventListener("error", function (event) {
    if (event.target instanceof HTMLImageElement) {
      imageFailed(event.target);
    }
  }, true);
  function fitCopyButtons() {
    var button = document.querySelector("pre > button.copy-code");
    if (!button) {
      return;
    }
    var root = document.documentElement;
    root.classList.remove("copy-at-text-size");
    var scale = parseFloat(window.getComputedStyle(button).getPropertyValue("--copy-scale")) || 1;
    var wanted = parseFloat(window.getComputedStyle(button.parentElement).fontSize) * scale;
    var actual = parseFloat(window.getComputedStyle(button).fontSize);
    root.classList.toggle("copy-at-text-size", actual > wanted + 0.5);
  }
  window.addEventListener("resize", fitCopyButtons);  // a zoom changes the size of the view
  window.addEventListener("load", fitCopyButtons);

    // Images that failed before this script ran.
  Array.prototype.forEach.call(document.images, function (image) {
    if (image.complete && image.naturalWidth === 0 && image.getAttribute("src")) {
      imageFailed(image);
    }
  });
})();
