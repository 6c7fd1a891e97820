// The index's filter box: shows the cards whose level name holds the text typed, in any case.
(function () {
  "use strict";
  const filter = document.getElementById("filter");
  const shown = document.getElementById("shown");
  const cards = Array.from(document.querySelectorAll("#cards .card"));
  function apply() {
    const text = filter.value.trim().toLowerCase();
    let count = 0;
    for (const card of cards) {
      const match = card.querySelector(".name").textContent.toLowerCase().includes(text);
      card.hidden = !match;
      if (match) ++count;
    }
    shown.textContent = count + " of " + cards.length + " levels";
  }
  filter.addEventListener("input", apply);
  apply();
})();
