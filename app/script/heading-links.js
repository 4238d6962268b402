// The viewer's script for links to headings as other Markdown sites write them: a link to
// "#fragment" that names no id of the page leads to the heading whose slug is the fragment (its
// text in lower case, without punctuation, spaces as hyphens, a repeated slug numbered "-1",
// "-2"), else to the heading whose id matches ignoring letter case. The viewer's converter
// follows the same rule for the pages it writes without a view.
(function () {
  "use strict";

  var dom = window.pevranaDom;
  var headingSelector = "h1[id], h2[id], h3[id], h4[id], h5[id], h6[id]";

  // The heading as the reader sees it, without its footnote marks.
  function shownText(heading) {
    if (!heading.querySelector("a.fnref")) {
      return heading.textContent;
    }
    var copy = heading.cloneNode(true);
    copy.querySelectorAll("a.fnref").forEach(function (mark) { mark.remove(); });
    return copy.textContent;
  }

  function slugOf(text) {
    return text.toLowerCase().replace(/[^\p{L}\p{M}\p{Nd}_\- ]/gu, "").replace(/ /g, "-");
  }

  // The headings of the document with their slugs, in order.
  function headingSlugs(content) {
    var taken = new Set();
    var repeats = new Map();
    return Array.prototype.map.call(content.querySelectorAll(headingSelector), function (heading) {
      var base = slugOf(shownText(heading));
      var slug = base;
      if (taken.has(slug)) {
        var count = repeats.get(base) || 0;
        do {
          count += 1;
          slug = base + "-" + count;
        } while (taken.has(slug));
        repeats.set(base, count);
      }
      taken.add(slug);
      return { heading: heading, slug: slug };
    });
  }

  // The heading that Fragment leads to when it names no id, or null.
  function headingOf(content, fragment, slugs) {
    var i;
    for (i = 0; i < slugs.length; i += 1) {
      if (slugs[i].slug === fragment) {
        return slugs[i].heading;
      }
    }
    var folded = fragment.toLowerCase();
    for (i = 0; i < slugs.length; i += 1) {
      if (slugs[i].heading.id.toLowerCase() === folded) {
        return slugs[i].heading;
      }
    }
    return null;
  }

  // The decoded fragment of a link to a place of this page that names no id, or null.
  function unknownFragmentOf(link) {
    var href = link.getAttribute("href");
    if (!href || href.charAt(0) !== "#" || href.length < 2) {
      return null;
    }
    var fragment = href.slice(1);
    try {
      fragment = decodeURIComponent(fragment);
    } catch (error) {
      // an escape that is not UTF-8 is read as written
    }
    return dom.byId(fragment) ? null : fragment;
  }

  dom.on(document, "click", function (event) {
    var content = dom.content();
    var link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!content || !link || !content.contains(link)) {
      return;
    }
    var fragment = unknownFragmentOf(link);
    var heading = fragment === null ? null : headingOf(content, fragment, headingSlugs(content));
    if (heading) {
      event.preventDefault();
      heading.scrollIntoView({ behavior: "auto" });
    }
  }, true);

  // Writes each such link of the page as a link to its heading's id, so that a page saved or
  // printed from the view keeps links that land. Called by the viewer before it exports.
  window.pevranaResolveHeadingLinks = function () {
    var content = dom.content();
    if (!content) {
      return 0;
    }
    var slugs = null;
    var written = 0;
    content.querySelectorAll("a[href^='#']").forEach(function (link) {
      var fragment = unknownFragmentOf(link);
      if (fragment === null) {
        return;
      }
      slugs = slugs || headingSlugs(content);
      var heading = headingOf(content, fragment, slugs);
      if (heading) {
        link.setAttribute("href", "#" + heading.id);
        written += 1;
      }
    });
    return written;
  };

  // The heading that a link from another document leads to, by the same rule.
  window.pevranaHeadingOf = function (fragment) {
    var content = dom.content();
    return content ? headingOf(content, fragment, headingSlugs(content)) : null;
  };
})();
