// The phone's screen as the page sees it, for emscripten's --js-library: the safe area's insets (the
// notch and the home bar, CSS env() values measured on the page's #safe-area probe) and whether the page
// shows its "turn your phone" screen over the game (shell.html decides, on every resize).
mergeInto(LibraryManager.library, {
  // CSS pixels from the top, right, bottom and left edge into out[0..3] (ints).
  ff_web_safe_insets: function (out) {
    var probe = document.getElementById("safe-area");
    var style = probe ? getComputedStyle(probe) : null;
    var edges = ["paddingTop", "paddingRight", "paddingBottom", "paddingLeft"];
    for (var i = 0; i < 4; ++i) {
      var px = style ? parseFloat(style[edges[i]]) : 0;
      HEAP32[(out >> 2) + i] = isFinite(px) && px > 0 ? Math.round(px) : 0;
    }
  },
  ff_web_turned_away: function () {
    return document.body && document.body.classList.contains("turned") ? 1 : 0;
  },
});
