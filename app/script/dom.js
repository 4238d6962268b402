// The DOM operations the viewer's scripts use, taken from the prototypes before the document is
// read. A document's named elements become properties of the document itself (an image named
// "getElementById"), and the controls of a form properties of the form (an input named
// "parentNode"), which hide the methods of the same name; these functions call the methods the
// prototypes hold, whatever the document names. Only the viewer's scripts, in their own script
// world, see them (window.pevranaDom).
(function () {
  "use strict";

  var call = Function.prototype.call;

  function descriptor(proto, name) {
    for (var p = proto; p; p = Object.getPrototypeOf(p)) {
      var found = Object.getOwnPropertyDescriptor(p, name);
      if (found) {
        return found;
      }
    }
    throw new Error("The DOM has no " + name);
  }
  // Method(Object, arguments...) calls Proto's method Name on Object.
  function method(proto, name) {
    return call.bind(descriptor(proto, name).value);
  }
  // Getter(Object) reads Proto's property Name of Object.
  function getter(proto, name) {
    return call.bind(descriptor(proto, name).get);
  }
  function setter(proto, name) {
    return call.bind(descriptor(proto, name).set);
  }

  var D = Document.prototype;
  var N = Node.prototype;
  var E = Element.prototype;

  var getElementById = method(D, "getElementById");
  var documentQuery = method(D, "querySelector");
  var documentQueryAll = method(D, "querySelectorAll");
  var createElement = method(D, "createElement");
  var createFragment = method(D, "createDocumentFragment");
  var importNode = method(D, "importNode");
  var createTreeWalker = method(D, "createTreeWalker");
  var createRange = method(D, "createRange");
  var getSelection = method(D, "getSelection");
  var documentElement = getter(D, "documentElement");
  var head = getter(D, "head");
  var readyState = getter(D, "readyState");
  var activeElement = getter(D, "activeElement");
  var visibilityState = getter(D, "visibilityState");
  var addEventListener = method(EventTarget.prototype, "addEventListener");
  var lang = getter(HTMLElement.prototype, "lang");

  window.pevranaDom = Object.freeze({
    // The element with the id, the first in the document when several have it.
    byId: function (id) { return getElementById(document, id); },
    // The document's part of the page: the first div element with the id "content". The template
    // places it before all of the document's elements; an element of the document that has the
    // id as well comes after it, and so does the root or body element when the document gives
    // them the id.
    content: function () { return documentQuery(document, "div#content"); },
    documentQuery: function (selector) { return documentQuery(document, selector); },
    documentQueryAll: function (selector) { return documentQueryAll(document, selector); },
    create: function (tag) { return createElement(document, tag); },
    createFragment: function () { return createFragment(document); },
    // A copy of Node (of another document) for this one.
    importNode: function (node, deep) { return importNode(document, node, deep); },
    createTreeWalker: function (root, show, filter) {
      return createTreeWalker(document, root, show, filter);
    },
    createRange: function () { return createRange(document); },
    selection: function () { return getSelection(document); },
    root: function () { return documentElement(document); },
    head: function () { return head(document); },
    readyState: function () { return readyState(document); },
    activeElement: function () { return activeElement(document); },
    visibilityState: function () { return visibilityState(document); },
    // The page's language (the template's root element's).
    language: function () { return lang(documentElement(document)) || ""; },
    // Listens on Target (the document, the window or an element).
    on: function (target, type, listener, options) { addEventListener(target, type, listener, options); },

    nodeType: getter(N, "nodeType"),
    nodeName: getter(N, "nodeName"),
    parentNode: getter(N, "parentNode"),
    parentElement: getter(N, "parentElement"),
    childNodes: getter(N, "childNodes"),
    firstChild: getter(N, "firstChild"),
    lastChild: getter(N, "lastChild"),
    previousSibling: getter(N, "previousSibling"),
    nextSibling: getter(N, "nextSibling"),
    isConnected: getter(N, "isConnected"),
    textContent: getter(N, "textContent"),
    setTextContent: setter(N, "textContent"),
    contains: method(N, "contains"),
    appendChild: method(N, "appendChild"),
    insertBefore: method(N, "insertBefore"),
    removeChild: method(N, "removeChild"),

    query: method(E, "querySelector"),
    queryAll: method(E, "querySelectorAll"),
    matches: method(E, "matches"),
    closest: method(E, "closest"),
    children: getter(E, "children"),
    classList: getter(E, "classList"),
    getAttribute: method(E, "getAttribute"),
    rect: method(E, "getBoundingClientRect"),
    scrollIntoView: method(E, "scrollIntoView"),
    scrollWidth: getter(E, "scrollWidth"),
    clientWidth: getter(E, "clientWidth"),
    scrollLeft: getter(E, "scrollLeft"),
    setScrollLeft: setter(E, "scrollLeft"),
    setInnerHTML: setter(E, "innerHTML"),
    id: getter(E, "id"),
    open: getter(HTMLDetailsElement.prototype, "open"),

    ELEMENT: Node.ELEMENT_NODE,
    TEXT: Node.TEXT_NODE
  });
})();
