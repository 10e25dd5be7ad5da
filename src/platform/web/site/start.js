// start.js - loads the clock: deskclock.js, with its WebAssembly, where the
// browser may compile WebAssembly under the page's policy, else
// deskclock-js.js, the same clock compiled to JavaScript. A browser that
// does not know 'wasm-unsafe-eval' (Safari before 16, Chrome before 97,
// Firefox before 102) refuses WebAssembly under this page's policy, which
// allows no 'unsafe-eval'; the JavaScript build needs neither.
(function () {
  'use strict';
  var wasm = false;
  try {
    // The smallest module: the magic number and the version.
    wasm = typeof WebAssembly === 'object' &&
      new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])) instanceof WebAssembly.Module;
  } catch (refused) {
    wasm = false;
  }
  var script = document.createElement('script');
  script.src = wasm ? 'deskclock.js' : 'deskclock-js.js';
  document.head.appendChild(script);
})();
