// The built page (../../dist) in headless Chromium, inside a stand-in for the Kiosk shell: the
// test bridge records every message the page sends, and the shell's drag support is injected as
// the shell injects it.
import { after, before, beforeEach, describe, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { start_static_server } from "./static_server.mjs";

const here = (name) => fileURLToPath(new URL(name, import.meta.url));
const DIST = here("../../dist");
const BRIDGE = here("./test_bridge.js");
const DRAG_SUPPORT = here("../../src/shell/scripts/drag_region.js");

const CHROMIUM_FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

const CENTRE = { cmd: "window", label: "main", action: "center" };
const START_DRAGGING = { cmd: "window", label: "main", action: "startDragging" };
const TOGGLE_MAXIMIZE = { cmd: "window", label: "main", action: "toggleMaximize" };

let browser;
let server;

before(async () => {
  server = await start_static_server(DIST);
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: CHROMIUM_FLAGS,
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function open_page({ in_shell = true } = {}) {
  const context = await browser.newContext({ viewport: { width: 400, height: 400 } });
  const page = await context.newPage();
  const problems = [];
  const warnings = [];
  page.on("pageerror", (error) => problems.push(String(error)));
  page.on("console", (message) => {
    if (message.type() === "warning") warnings.push(message.text());
    if (message.type() === "error") problems.push(message.text());
  });
  if (in_shell) {
    await page.addInitScript({ path: BRIDGE });
    await page.addInitScript({ path: DRAG_SUPPORT });
  }
  await page.goto(`${server.origin}/index.html`, { waitUntil: "load" });
  await page.waitForSelector("h4");
  return { page, problems, warnings, close: () => context.close() };
}

const messages = (page) => page.evaluate(() => window.__TEST_MESSAGES__.map((m) => m.message));
const forget_messages = (page) => page.evaluate(() => (window.__TEST_MESSAGES__.length = 0));

// Boxes of the parts that a press can land on, in page coordinates.
function layout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const column = document.querySelector("[data-kiosk-drag-region]");
    return {
      column: box(column),
      logo: box(column.querySelector("img")),
      text_block: box(column.children[1]),
      heading: box(column.querySelector("h3")),
      line: box(column.querySelector("h4")),
    };
  });
}

const centre_of = (b) => ({ x: (b.left + b.right) / 2, y: (b.top + b.bottom) / 2 });

function strip_points(l) {
  const middle_y = (l.text_block.top + l.text_block.bottom) / 2;
  return {
    "left of the text block": { x: (l.column.left + l.text_block.left) / 2, y: middle_y },
    "right of the text block": { x: (l.text_block.right + l.column.right) / 2, y: middle_y },
    "below the text block": {
      x: (l.column.left + l.column.right) / 2,
      y: (l.text_block.bottom + l.column.bottom) / 2,
    },
  };
}

function covered_points(l) {
  return {
    logo: centre_of(l.logo),
    // Beside the symbol, between the heading and the line breaks: the block itself, no child.
    "text block": { x: l.text_block.left + 10, y: l.heading.bottom + 10 },
    heading: centre_of(l.heading),
    line: centre_of(l.line),
  };
}

describe("the page in the shell", () => {
  let view;
  before(async () => {
    view = await open_page();
  });
  after(async () => {
    await view.close();
  });
  beforeEach(async () => {
    await forget_messages(view.page);
  });

  test("renders the card's tree with its texts, classes and attributes", async () => {
    const tree = await view.page.evaluate(() => {
      const root = document.querySelector("#app").firstElementChild;
      const column = root.firstElementChild;
      const [img, text_block] = column.children;
      const svg = text_block.querySelector("svg");
      const path = svg.querySelector("path");
      return {
        root_count: document.querySelector("#app").children.length,
        root: [root.tagName, root.className, root.getAttribute("oncontextmenu")],
        column: [column.tagName, column.className, column.getAttribute("data-kiosk-drag-region")],
        img: [img.className, img.getAttribute("src"), img.hasAttribute("alt"),
              img.hasAttribute("width"), img.hasAttribute("height")],
        text_block: [text_block.className, [...text_block.children].map((e) => e.tagName)],
        heading: text_block.querySelector("h3").textContent,
        line: text_block.querySelector("h4").textContent,
        svg: [svg.getAttribute("class"), svg.getAttribute("viewBox"), svg.children.length],
        path: [path.getAttribute("fill"), path.getAttribute("fill-rule"),
               path.getAttribute("clip-rule")],
      };
    });
    assert.deepEqual(tree, {
      root_count: 1,
      root: ["DIV", "gradient h-full flex flex-col", "return false"],
      column: ["DIV", "flex-1 flex flex-col items-center", ""],
      img: ["p-10 h-56", "/assets/velqa_logo_text.c16ed58c.svg", false, false, false],
      text_block: ["text-center flex flex-col items-center", ["H3", "svg", "BR", "BR", "H4"]],
      heading: "Bitte warten",
      line: "Der Launcher wird aktualisiert...",
      svg: ["animate-spin h-5 w-5 mr-3", "0 0 24 24", 1],
      path: ["currentColor", "evenodd", "evenodd"],
    });
    assert.deepEqual(view.problems, []);
  });

  test("a right click anywhere on the card is cancelled", async () => {
    await view.page.evaluate(() => {
      window.__CONTEXT_MENUS__ = [];
      window.addEventListener("contextmenu", (e) => window.__CONTEXT_MENUS__.push(e.defaultPrevented));
    });
    const l = await layout(view.page);
    const points = [...Object.values(strip_points(l)), ...Object.values(covered_points(l))];
    for (const point of points) await view.page.mouse.click(point.x, point.y, { button: "right" });
    const prevented = await view.page.evaluate(() => window.__CONTEXT_MENUS__);
    assert.deepEqual(prevented, points.map(() => true));
  });

  test("dragging across the texts, or asking to select all, selects nothing", async () => {
    const l = await layout(view.page);
    await view.page.mouse.move(l.heading.left + 1, l.heading.top + 2);
    await view.page.mouse.down();
    await view.page.mouse.move(l.line.right - 1, l.line.bottom - 2, { steps: 10 });
    await view.page.mouse.up();
    assert.equal(await view.page.evaluate(() => window.getSelection().toString()), "");
    await view.page.keyboard.press("Control+A");
    assert.equal(await view.page.evaluate(() => window.getSelection().toString()), "");
  });

  test("a primary press on the strips beside and below the text block starts moving", async () => {
    for (const [where, point] of Object.entries(strip_points(await layout(view.page)))) {
      const marked = await view.page.evaluate(
        ({ x, y }) => document.elementFromPoint(x, y).hasAttribute("data-kiosk-drag-region"),
        point);
      assert.ok(marked, `${where}: the pressed element carries the marker`);
      await forget_messages(view.page);
      await view.page.mouse.move(point.x, point.y);
      await view.page.mouse.down();
      await view.page.mouse.up();
      assert.deepEqual(await messages(view.page), [START_DRAGGING], where);
    }
  });

  test("a press on the logo, the text block or the texts asks nothing", async () => {
    const pressed = {};
    for (const [where, point] of Object.entries(covered_points(await layout(view.page)))) {
      pressed[where] = await view.page.evaluate(({ x, y }) => {
        const element = document.elementFromPoint(x, y);
        return element.hasAttribute("data-kiosk-drag-region") ? "the drag region" : element.tagName;
      }, point);
      await view.page.mouse.move(point.x, point.y);
      await view.page.mouse.down();
      await view.page.mouse.up();
      assert.deepEqual(await messages(view.page), [], where);
    }
    assert.deepEqual(pressed, { logo: "IMG", "text block": "DIV", heading: "H3", line: "H4" });
  });

  test("a primary press while another button is held asks nothing", async () => {
    const point = strip_points(await layout(view.page))["below the text block"];
    await view.page.mouse.move(point.x, point.y);
    await view.page.mouse.down({ button: "right" });
    await view.page.mouse.down({ button: "left" });
    await view.page.mouse.up({ button: "left" });
    await view.page.mouse.up({ button: "right" });
    await view.page.mouse.down({ button: "middle" });
    await view.page.mouse.up({ button: "middle" });
    assert.deepEqual(await messages(view.page), []);
  });

  test("a double click on the drag region asks to toggle maximisation", async () => {
    const point = strip_points(await layout(view.page))["left of the text block"];
    await view.page.mouse.dblclick(point.x, point.y);
    assert.deepEqual(await messages(view.page), [START_DRAGGING, TOGGLE_MAXIMIZE]);
  });

  test("no element takes the keyboard focus", async () => {
    const focusable = await view.page.evaluate(() =>
      [document.body, ...document.body.querySelectorAll("*")]
        .filter((e) => e.tabIndex >= 0 || e.isContentEditable)
        .map((e) => e.tagName));
    assert.deepEqual(focusable, []);
    for (let i = 0; i < 3; i++) await view.page.keyboard.press("Tab");
    assert.equal(await view.page.evaluate(() => document.activeElement === document.body), true);
  });

  test("the symbol is 20 by 20 and turns once a second, evenly, without end", async () => {
    const symbol = await view.page.evaluate(() => {
      const svg = document.querySelector("svg.animate-spin");
      const style = getComputedStyle(svg);
      const [animation] = svg.getAnimations();
      const frames = animation.effect.getKeyframes();
      return {
        size: [style.width, style.height],
        animation: [style.animationName, style.animationDuration, style.animationTimingFunction,
                    style.animationIterationCount, style.animationDirection],
        last_frame: frames[frames.length - 1].transform,
        colour: [style.color, svg.querySelector("path").getAttribute("fill")],
      };
    });
    assert.deepEqual(symbol, {
      size: ["20px", "20px"],
      animation: ["spin", "1s", "linear", "infinite", "normal"],
      last_frame: "rotate(360deg)",
      colour: ["rgb(179, 180, 181)", "currentColor"],
    });
  });
});

describe("loading", () => {
  test("each load sends exactly one centre request, before the card is drawn", async () => {
    const view = await open_page();
    try {
      const first = await view.page.evaluate(() => window.__TEST_MESSAGES__);
      assert.deepEqual(first, [{ message: CENTRE, drawn: false }]);
      await view.page.reload({ waitUntil: "load" });
      await view.page.waitForSelector("h4");
      assert.deepEqual(await messages(view.page), [CENTRE]);
      assert.deepEqual(view.problems, []);
    } finally {
      await view.close();
    }
  });

  test("outside the shell the page warns once, draws the same card and reports nothing", async () => {
    const view = await open_page({ in_shell: false });
    try {
      assert.equal(view.warnings.length, 1);
      assert.match(view.warnings[0], /"main"/);
      assert.equal(await view.page.textContent("h3"), "Bitte warten");
      assert.equal(await view.page.textContent("h4"), "Der Launcher wird aktualisiert...");
      assert.deepEqual(view.problems, []);
    } finally {
      await view.close();
    }
  });
});
