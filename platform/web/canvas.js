// The engine's RGBA picture onto a page's canvas, for both pages (appended to engine.js with
// --post-js): one ImageData per canvas, made again only when the picture's size changes.
// Module.kesPaint(canvas, rgba, width, height) is true when the canvas changed size.
Module['kesPaint'] = function (canvas, at, width, height) {
  var image = canvas.kesImage, resized = !image || image.width !== width || image.height !== height;
  if (resized) {
    image = canvas.kesImage = new ImageData(width, height);
    canvas.width = width;
    canvas.height = height;
  }
  image.data.set(HEAPU8.subarray(at, at + width * height * 4));
  canvas.getContext('2d').putImageData(image, 0, 0);
  return resized;
};
