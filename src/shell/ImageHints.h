// What an image of the web would tell its author once the reader lets it load: which of several
// pictures the view chose (by its width, its pixel density or its colour scheme), or, loaded
// lazily, how far the reader scrolled. The page then gets the plain picture of each image,
// loaded at once, instead.
#pragma once

#include <string>

namespace pevrana {

// Html (a converted document) with the hints that make the browser choose among pictures taken
// out of its tags: the attributes srcset, sizes and loading of images, imagesrcset, imagesizes and
// media of links, and every <source> element that offers pictures (one with srcset), so that an
// image shows its src as soon as the page loads (also where the page is saved and opened in
// another browser). Everything else is left as it is, byte for byte.
std::u16string WithoutImageHints(std::u16string Html);

}  // namespace pevrana
