// Serves a built page folder on 127.0.0.1 for the browser tests: exact files, and the page
// document for anything else, as the shell answers its own address scheme.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";

const CONTENT_TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
};

async function read_page_file(root, url_path) {
  const relative = normalize(decodeURIComponent(url_path)).replace(/^([/\\]|\.\.)+/, "");
  for (const candidate of [relative || "index.html", "index.html"]) {
    try {
      return { name: candidate, body: await readFile(join(root, candidate)) };
    } catch {
      // not there: the page document answers instead
    }
  }
  throw new Error(`no index.html in ${root}`);
}

export async function start_static_server(root) {
  const server = createServer(async (request, response) => {
    try {
      const url = new URL(request.url, "http://127.0.0.1");
      const file = await read_page_file(root, url.pathname);
      response.writeHead(200, {
        "Content-Type": CONTENT_TYPES[extname(file.name)] ?? "application/octet-stream",
      });
      response.end(file.body);
    } catch (error) {
      response.writeHead(500);
      response.end(String(error));
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
