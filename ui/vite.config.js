// Builds the page into ../dist with fixed file names: the page document, the program's asset
// store and the shell refer to exactly these names, so content hashes must not move them.
import { defineConfig } from "vite";
import vue from "@vitejs/plugin-vue";

// The one style sheet (all CSS is bundled into it) and the logo.
const STYLE_SHEET = "assets/index.44e5dd7f.css";
const FIXED_NAMES = {
  "velqa_logo_text.svg": "assets/velqa_logo_text.c16ed58c.svg",
};

function fixed_asset_name(asset) {
  const name = asset.names?.[0] ?? asset.name;
  const fixed = name.endsWith(".css") ? STYLE_SHEET : FIXED_NAMES[name];
  if (!fixed) throw new Error(`no fixed file name for the asset ${name}`);
  return fixed;
}

// The style-sheet link stays a plain same-origin link, as the page document is written.
const plain_stylesheet_link = {
  name: "plain-stylesheet-link",
  transformIndexHtml: {
    order: "post",
    handler: (html) => html.replace(/<link rel="stylesheet" crossorigin href=/g, '<link rel="stylesheet" href='),
  },
};

export default defineConfig({
  plugins: [vue(), plain_stylesheet_link],
  base: "/",
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    cssMinify: false,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    rolldownOptions: {
      output: {
        entryFileNames: "assets/index.56284449.js",
        chunkFileNames: "assets/[name].js",
        assetFileNames: fixed_asset_name,
      },
    },
  },
});
